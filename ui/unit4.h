// TForm4: the Help window. Until its controls are built it is an empty
// window that leads back to the main window when it is closed.
#pragma once

#include <QWidget>

class TForm4 : public QWidget {
 public:
  explicit TForm4(QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// The Help window, created hidden at start-up.
extern TForm4* Form4;
