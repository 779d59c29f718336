// TForm4: the Help window, a fixed dialog with the help text and "Tamam".
#pragma once

#include <QWidget>

class QCloseEvent;
class QTextEdit;
class QToolButton;

class TForm4 : public QWidget {
  Q_OBJECT

 public:
  // `mainWindow` owns the window, and is enabled again when it goes.
  explicit TForm4(QWidget* mainWindow);

  QTextEdit* Memo1;
  QToolButton* SpeedButton1;

  void SpeedButton1Click();
  // Any request to close the window: back to the main window, as with "Tamam".
  void FormClose(QCloseEvent* event);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();

  QWidget* mainWindow_;
};

// The Help window, created hidden at start-up.
extern TForm4* Form4;
