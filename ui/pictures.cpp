/*
 * Makes pixmaps from compiled-in XPM data; QPixmap needs the application object to exist first.
 */
#include "pictures.h"

#include <QBitmap>
#include <QColor>
#include <QImage>

#include "application_icon.xpm"
#include "size_grip.xpm"

QPixmap SizeGripPicture() {
  const QImage image(size_grip_xpm);
  const QRgb background = image.pixel(0, image.height() - 1);
  QPixmap picture = QPixmap::fromImage(image);
  // MaskInColor makes the pixels of this colour the transparent ones.
  picture.setMask(picture.createMaskFromColor(QColor(background), Qt::MaskInColor));
  return picture;
}

QIcon ApplicationIcon() { return QIcon(QPixmap(application_icon_xpm)); }
