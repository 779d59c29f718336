// A picture control. A stretched picture is drawn pixel for pixel larger, as
// Windows stretches it, not smoothed.
#pragma once

#include <QLabel>

class PictureLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
