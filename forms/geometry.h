// Places and sizes of windows and controls, in pixels at 96 dots per inch.
#pragma once

namespace forms {

struct Size {
  int width = 0;
  int height = 0;
};

// A control's place in its parent's client area.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

}  // namespace forms
