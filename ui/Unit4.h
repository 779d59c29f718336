// The Help window.
#pragma once

#include <QWidget>

class TForm4 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm4(QWidget* mainWindow);

 private:
  QWidget* mainWindow_;
};

extern TForm4* Form4;
