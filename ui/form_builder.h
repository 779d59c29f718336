// A window built from its layout: its own settings, its controls in their
// places with their anchors, and the keyboard focus order.
#pragma once

#include <QString>
#include <QWidget>

#include "form.h"

// Gives `window` the layout's caption, frame, sizes, font and colour and
// creates every control of the layout in it. The first control of the focus
// order has the focus; controls outside the order never take it.
void BuildForm(QWidget& window, const forms::Form& layout);

// The control of that name that BuildForm created in `window`.
template <class Widget>
Widget* ControlOf(const QWidget& window, const char* name) {
  return window.findChild<Widget*>(QString::fromLatin1(name));
}
