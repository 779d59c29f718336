// The About window.
#pragma once

#include <QWidget>

class TForm3 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* mainWindow);

 private:
  QWidget* mainWindow_;
};

extern TForm3* Form3;
