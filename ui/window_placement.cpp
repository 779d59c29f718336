/*
 * An area of 1000 x 800 at (0, 0) and a size of 400 x 300 give (300, 250).
 */
#include "window_placement.h"

#include <QStyle>

QPoint CentredIn(const QRect& area, QSize size) {
  return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, area).topLeft();
}
