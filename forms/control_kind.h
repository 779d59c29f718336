// The kinds of controls that the windows are made of.
#pragma once

namespace forms {

enum class ControlKind : unsigned char {
  GroupBox,     // a frame around other controls, without caption
  Panel,        // a plain area with a bevel
  PushButton,   // takes the focus; Enter and Space press it
  SpeedButton,  // never takes the focus
  PageControl,  // tabs with one page each
  TabSheet,     // one page of a page control; its caption is the tab's text
  Memo,         // a multi-line edit
  Label,        // a line of text
  PathLabel,    // a label that shortens a path to its width
  LinkLabel,    // a label that opens a link when clicked
  Picture,      // a picture from the program's resources
};

}  // namespace forms
