// The size grip picture that marks a sizeable window's bottom-right corner.
#pragma once

#include "control.h"

namespace forms {

// `Image1` at `rect`, anchored to the bottom-right corner, its background
// drawn transparent.
Control SizeGrip(Rect rect);

}  // namespace forms
