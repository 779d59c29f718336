// TForm3: the About window. Until its controls are built it is an empty
// window that leads back to the main window when it is closed.
#pragma once

#include <QWidget>

class TForm3 : public QWidget {
 public:
  explicit TForm3(QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// The About window, created hidden at start-up.
extern TForm3* Form3;
