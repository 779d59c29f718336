// Anchors: the parent's edges from which a control keeps its distance when the
// parent is resized. Left and top keeps it in place, left and right stretches
// it, right alone moves it with the right edge; the same holds vertically.
#pragma once

namespace forms {

struct Anchors {
  bool left = true;
  bool top = true;
  bool right = false;
  bool bottom = false;
};

constexpr Anchors kLeftTop{true, true, false, false};
constexpr Anchors kLeftTopRight{true, true, true, false};
constexpr Anchors kLeftBottom{true, false, false, true};
constexpr Anchors kRightBottom{false, false, true, true};
constexpr Anchors kAllFour{true, true, true, true};

}  // namespace forms
