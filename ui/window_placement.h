// Where a window goes the first time it is shown: centred in an area of the
// screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

QPoint CentredIn(const QRect& area, QSize size);
