// A window's layout: its own settings and its controls.
#pragma once

#include <string>
#include <vector>

#include "colour.h"
#include "control.h"
#include "font.h"
#include "geometry.h"

namespace forms {

enum class BorderStyle : unsigned char {
  Sizeable,  // a frame that the user can drag
  Dialog,    // a fixed dialog frame, no icon in its caption
};

// The buttons in the window's caption.
struct BorderIcons {
  bool systemMenu = true;  // also the close button
  bool minimize = true;
  bool maximize = true;
};

// Where the window goes the first time it is shown; later showings keep the
// place it had when it was hidden.
enum class Position : unsigned char {
  PrimaryScreenCentre,
  DesktopCentre,  // the area spanning all monitors
};

struct Form {
  const char* name = "";       // Form1
  const char* className = "";  // TForm1
  std::string caption;
  Size outerSize;          // frame included, as designed; zero when only the client area is given
  Size clientSize;         // the area inside the frame
  Size minimumOuterSize;   // zero when the window has none
  Size minimumClientSize;  // the client area at the minimum outer size
  BorderStyle borderStyle = BorderStyle::Sizeable;
  BorderIcons borderIcons;
  Position position = Position::PrimaryScreenCentre;
  Font font;
  Colour colour = System(SystemColour::ButtonFace);
  // Parents come before their children.
  std::vector<Control> controls;

  // The control of this name, or null.
  const Control* Find(const std::string& controlName) const;
  // The controls whose parent is `parentName` (null: the window), in table order.
  std::vector<const Control*> ChildrenOf(const char* parentName) const;
};

}  // namespace forms
