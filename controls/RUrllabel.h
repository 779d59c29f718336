// A label that opens a link with the desktop's default program.
#pragma once

#include <QLabel>

class TRUrllabel : public QLabel {
  Q_OBJECT

 public:
  explicit TRUrllabel(QWidget* parent = nullptr);
};
