// Where each control of a window stands after the window was resized: the
// anchors keep a control's distances to the edges of its parent in the
// window's layout. Every control is a child of its window, so the places are
// then turned from the layout parent's corner into the window's client area.
#pragma once

#include <vector>

struct LayoutRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const LayoutRect& other) const {
    return left == other.left && top == other.top && width == other.width && height == other.height;
  }
};

struct LayoutSize {
  int width = 0, height = 0;
};

struct AnchorEdges {
  bool left = true, top = true, right = false, bottom = false;
};

// A control's place in a parent that has grown or shrunk from `designedParent`
// to `parent`: an edge anchored on both sides stretches, one anchored on the
// far side only moves, one anchored on the near side only stays.
LayoutRect Anchored(const LayoutRect& designed, const LayoutSize& designedParent,
                    const LayoutSize& parent, const AnchorEdges& anchors);

struct LayoutNode {
  int parent = -1;      // index of the layout parent in the list, -1 for the window
  LayoutRect designed;  // relative to the layout parent, as designed
  AnchorEdges anchors;
  LayoutSize minimum;        // the control is never made smaller than this
  bool fillsParent = false;  // a page, or the memo that fills a page
};

// The rectangles of all nodes in the window's client area, for a client area
// of `client` after one designed as `designedClient`. Parents come before
// their children in the list. `insetOf` gives, for a node whose children fill
// it (a tab control), the part of it that its pages take, from its size.
using PageInset = LayoutRect (*)(const void* context, int node, const LayoutSize& size);
std::vector<LayoutRect> PlaceAll(const std::vector<LayoutNode>& nodes,
                                 const LayoutSize& designedClient, const LayoutSize& client,
                                 PageInset insetOf, const void* context);
