// A layout's colour as a Qt colour.
#pragma once

#include <QColor>

#include "colour.h"

// The colour itself, or the system's colour of that role; an invalid colour
// for the parent's colour.
QColor QtColour(const forms::Colour& colour);
