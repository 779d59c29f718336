// The pictures compiled into the program, from their sources in resources/.
#pragma once

#include <QIcon>
#include <QPixmap>

// The size grip, 16 x 17, masked so that its background colour (that of its
// bottom-left pixel) lets the window's face show through.
QPixmap SizeGripPicture();

// The application icon, 32 x 32 in 16 colours.
QIcon ApplicationIcon();
