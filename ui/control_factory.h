// One control of a layout as the Qt widget of its kind.
#pragma once

#include <QWidget>

#include "control.h"

// Creates the control inside `parent` with its caption, place, font,
// colours, state and settings, named after it. A tab sheet is added to its
// page control, a control that fills its parent is laid out to fill it. The
// focus order and the anchors are the builder's.
QWidget* CreateControl(const forms::Control& control, QWidget* parent);
