/*
 * Builds the grip's picture control, fixed in everything but the place the caller gives.
 */
#include "size_grip.h"

namespace forms {

Control SizeGrip(Rect rect) {
  return {.name = "Image1",
          .kind = ControlKind::Picture,
          .rect = rect,
          .anchors = kRightBottom,
          .picture = Picture::SizeGrip,
          .transparent = true};
}

}  // namespace forms
