// The fonts that the windows' layouts share.
#pragma once

#include "font.h"

namespace forms {

// "MS Sans Serif", 8 points (11 pixels), regular, in the window-text colour.
Font WindowFont();

// The same face, bold and white: the teal memos.
Font MemoFont();

}  // namespace forms
