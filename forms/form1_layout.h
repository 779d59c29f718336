// The layout of TForm1, the main window.
#pragma once

#include "form.h"

namespace forms {

const Form& TForm1Layout();

}  // namespace forms
