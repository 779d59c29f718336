// A control's place in the keyboard focus order of its parent.
#pragma once

namespace forms {

constexpr int kNoTabOrder = -1;

struct Focus {
  // Position among the parent's controls that have one; a control without
  // one (a label, a speed button) is never reached by the keyboard.
  int tabOrder = kNoTabOrder;
  // Whether the control itself takes the focus; a container without it
  // (a group box, a panel) passes the keyboard on to its own controls.
  bool takesFocus = false;
};

}  // namespace forms
