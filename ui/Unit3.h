// TForm3: the About window with the program's name and version, its picture,
// a short note and the maker's web and mail addresses as link labels.
#pragma once

#include <QWidget>

class QCloseEvent;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TRUrllabel;

class TForm3 : public QWidget {
  Q_OBJECT

 public:
  // `mainWindow` owns the window, and "OK" enables it again.
  explicit TForm3(QWidget* mainWindow);

  TRUrllabel* RUrllabel1;
  TRUrllabel* RUrllabel2;
  QLabel* Label3;
  QLabel* Label4;
  QToolButton* SpeedButton1;
  QGroupBox* GroupBox1;
  QPlainTextEdit* Memo1;
  QLabel* Label6;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Image2;
  QLabel* Image1;

  void SpeedButton1Click();
  // Every request to close the window is refused; only "OK" leaves it.
  void FormClose(QCloseEvent* event);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();

  QWidget* mainWindow_;
};

// The About window, created hidden at start-up.
extern TForm3* Form3;
