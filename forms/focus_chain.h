// The order in which the Tab key visits a window's controls.
#pragma once

#include <vector>

#include "form.h"

namespace forms {

// The controls that take the focus, in the order Tab reaches them: the
// window's controls by tab order, each container's own controls in their tab
// order where the container stands. Controls without a tab order, and all
// that they hold, are never reached. A control on a page that is not showing
// is passed over by the keyboard, though it is in the chain.
std::vector<const Control*> FocusChain(const Form& form);

}  // namespace forms
