/*
 * Computes where nodes land when the client area differs from the designed one. PlaceAll walks the
 * list once and keeps each node's rectangle relative to its parent, its designed size and its
 * absolute rectangle. Children read their parent's entries, so a parent must precede them.
 * Anchored solves the two axes separately through PlaceSpan.
 */
#include "control_layout.h"

#include <algorithm>

namespace {

struct Span {
  int start, length;
};

Span PlaceSpan(int start, int length, int designedExtent, int extent, bool nearAnchored,
               bool farAnchored) {
  // Start 10 and length 80 in a designed extent of 100 leave a far distance of 10. At an extent of
  // 150, both anchors give length 130, the far one alone gives start 60, and otherwise 10 and 80
  // stay.
  const int farDistance = designedExtent - start - length;
  if (nearAnchored && farAnchored) return {start, extent - start - farDistance};
  if (farAnchored) return {extent - farDistance - length, length};
  return {start, length};
}

}  // namespace

LayoutRect Anchored(const LayoutRect& designed, const LayoutSize& designedParent,
                    const LayoutSize& parent, const AnchorEdges& anchors) {
  const Span x = PlaceSpan(designed.left, designed.width, designedParent.width, parent.width,
                           anchors.left, anchors.right);
  const Span y = PlaceSpan(designed.top, designed.height, designedParent.height, parent.height,
                           anchors.top, anchors.bottom);
  return {x.start, y.start, x.length, y.length};
}

std::vector<LayoutRect> PlaceAll(const std::vector<LayoutNode>& nodes,
                                 const LayoutSize& designedClient, const LayoutSize& client,
                                 PageInset insetOf, const void* context) {
  std::vector<LayoutRect> relative(nodes.size()), absolute(nodes.size());
  std::vector<LayoutSize> designedSize(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    const LayoutNode& node = nodes[i];
    const int p = node.parent;
    LayoutRect place;
    LayoutSize designed{node.designed.width, node.designed.height};
    if (node.fillsParent && p >= 0) {
      const LayoutRect parentRect = relative[p];
      const LayoutSize parentSize{parentRect.width, parentRect.height};
      // A node whose parent does not fill anything is a page and takes the inset area; one inside
      // a page takes its whole parent.
      const bool page = insetOf != nullptr && !nodes[p].fillsParent;
      place = page ? insetOf(context, p, parentSize)
                   : LayoutRect{0, 0, parentSize.width, parentSize.height};
      const LayoutSize parentDesigned = designedSize[p];
      const LayoutRect designedPlace =
          page ? insetOf(context, p, parentDesigned)
               : LayoutRect{0, 0, parentDesigned.width, parentDesigned.height};
      // Derived from the parent's designed size in the same way, so that children measure their
      // far distances against the page as it was designed.
      designed = {designedPlace.width, designedPlace.height};
    } else {
      const LayoutSize parentDesigned = p < 0 ? designedClient : designedSize[p];
      const LayoutSize parentNow =
          p < 0 ? client : LayoutSize{relative[p].width, relative[p].height};
      place = Anchored(node.designed, parentDesigned, parentNow, node.anchors);
      // Anchors on both sides of a much smaller parent can give a negative length; the minimum, 0
      // by default, is the floor.
      place.width = std::max(place.width, node.minimum.width);
      place.height = std::max(place.height, node.minimum.height);
    }
    relative[i] = place;
    designedSize[i] = designed;
    const int originX = p < 0 ? 0 : absolute[p].left;
    const int originY = p < 0 ? 0 : absolute[p].top;
    absolute[i] = {originX + place.left, originY + place.top, place.width, place.height};
  }
  return absolute;
}
