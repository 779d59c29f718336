// A layout's font as a Qt font.
#pragma once

#include <QFont>

#include "font.h"

// The layout's face where it is installed, else its free look-alike, else
// the current font; sized by the height of its characters. A bitmap face
// takes its nearest size: "MS Sans Serif" at 11 pixels is its 13-pixel
// face, 11 pixels of characters and 2 of leading, as on Windows. On a
// screen scaled above one device pixel per pixel a bitmap face gives way to
// its scalable form, else to the general font.
QFont QtFont(const forms::Font& font);
