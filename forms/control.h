// One control of a window's layout: what it is, where it stands, how it
// looks and how the keyboard reaches it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "anchors.h"
#include "colour.h"
#include "control_kind.h"
#include "focus.h"
#include "font.h"
#include "geometry.h"
#include "picture.h"
#include "url_type.h"

namespace forms {

// What a memo shows and lets the user do.
struct MemoSettings {
  std::vector<std::string> lines;  // the text at start, one string a line
  bool readOnly = false;
  bool centred = false;            // every line centred
  bool verticalScrollBar = false;  // always shown
  bool wordWrap = false;           // lines wrap at the memo's width
};

// The link a link label opens and how its colour follows the pointer.
struct LinkSettings {
  TUrlType urlType = TUrlType::Http;
  std::string url;  // without the prefix of its type
  std::string customUrlType;
  std::string mailSubject;
  bool detectMouse = true;
  Colour activeColour = Rgb(255, 0, 0);
};

struct Control {
  const char* name = "";
  ControlKind kind = ControlKind::Label;
  const char* parent = nullptr;  // the window itself when null
  std::string caption;           // a tab sheet's caption is its tab's text
  Rect rect;
  Anchors anchors = kLeftTop;
  std::optional<Font> font;                      // the window's font when absent
  Colour colour = System(SystemColour::Parent);  // the background
  Focus focus;

  bool enabled = true;
  bool sizedToText = false;          // a label takes its caption's size; rect gives its place
  bool fillsParent = false;          // rect gives the size the parent has at start
  Size minimumSize;                  // none when zero
  bool flat = false;                 // a speed button whose border shows only under the pointer
  bool lowered = false;              // a panel's outer bevel
  bool leftToRight = false;          // reading order fixed, not taken from the parent
  const char* activePage = nullptr;  // a page control's page at start
  Picture picture = Picture::None;
  bool stretched = false;    // the picture is stretched to the control's size
  bool transparent = false;  // the picture's background lets the parent show
  MemoSettings memo;
  LinkSettings link;
};

}  // namespace forms
