// The layout of TForm4, the Help window.
#pragma once

#include "form.h"

namespace forms {

const Form& TForm4Layout();

}  // namespace forms
