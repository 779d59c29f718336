// The windows' faces at the screen's scale. This test runs twice: at one
// device pixel per pixel, and with QT_SCALE_FACTOR=2.
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "Unit1.h"

namespace {

// At one device pixel per pixel the bitmap "MS Sans Serif" keeps its look,
// its bold drawn one pixel wider; above that a bitmap face would be drawn
// unscaled, tiny and spread out, so a scalable face takes its place.
TEST(ScreenScaleFontTest, ABitmapFaceServesOnlyAtOneDevicePixelPerPixel) {
  if (!QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) {
    GTEST_SKIP() << "\"MS Sans Serif\" (Debian's fonts-wine) is not installed";
  }
  const bool scaled = qGuiApp->devicePixelRatio() > 1.0;
  TForm1 form;
  for (QWidget* widget : {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.Memo1)}) {
    SCOPED_TRACE(widget->objectName().toStdString());
    const QFontInfo face(widget->font());
    EXPECT_EQ(QFontDatabase::isSmoothlyScalable(face.family()), scaled)
        << face.family().toStdString();
    EXPECT_EQ(widget->font().pixelSize(), 11);
  }
  EXPECT_EQ(form.Memo1->font().letterSpacing(), scaled ? 0.0 : 1.0);
}

}  // namespace
