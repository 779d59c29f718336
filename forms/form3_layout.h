// The layout of TForm3, the About window.
#pragma once

#include "form.h"

namespace forms {

const Form& TForm3Layout();

}  // namespace forms
