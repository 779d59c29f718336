/*
 * Paints stretched pixmaps itself, scaled to the contents rectangle; unstretched or null ones are
 * left to QLabel.
 */
#include "picture_label.h"

#include <QPainter>

void PictureLabel::paintEvent(QPaintEvent* event) {
  if (!hasScaledContents() || pixmap().isNull()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);  // without smooth transformation: nearest pixels
  painter.drawPixmap(contentsRect(), pixmap());
}
