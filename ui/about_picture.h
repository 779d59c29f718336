// The About picture: a JPEG compiled into the program, decoded with libjpeg.
#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a JPEG held in memory. A damaged or unreadable picture, including
// one that libjpeg could only partly decode, gives a null image.
QImage DecodeJpeg(const QByteArray& jpeg);

// The About picture, 32 x 33, or a null image if it cannot be decoded.
QImage AboutPicture();
