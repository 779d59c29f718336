// TForm1: the main window, in which the user chooses the folder, types the
// comment, starts and stops a run, reads the report and opens Help and About.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "form1_run_window.h"
#include "start_button.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TPathLabel;

// The comment box has not yet received a mouse press.
extern bool FirstMemoClick;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  QGroupBox* GroupBox1;
  QPushButton* Button1;
  QPushButton* Button3;
  QPushButton* Button4;
  QFrame* Panel1;
  TPathLabel* PathLabel1;
  QToolButton* SpeedButton1;
  QGroupBox* GroupBox2;
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  QPlainTextEdit* Memo1;
  QPlainTextEdit* Memo2;
  QLabel* Image1;
  QPushButton* Button2;

  void Button1Click();
  void SpeedButton1Click();
  void Button4Click();
  void Button3Click();
  void Memo1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
  void Button2Click();

  // The outside world, replaceable so that no test waits on a dialog.
  // The folder browser: the chosen folder, or an empty string on cancel.
  std::function<QString()> BrowseForFolder;
  // A message box over this window, titled like the application.
  std::function<void(QMessageBox::Icon icon, const QString& text)> ShowMessage;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void ShowError(const char* what);
  // Disables the window while a secondary window or the folder browser is
  // open, remembering which control had the focus.
  void DisableWindow();

  Form1RunWindow runWindow_{*this};
  forms::StartButton startButton_;
  QPointer<QWidget> focusBeforeDisabling_;
};

// The main window, created first at start-up.
extern TForm1* Form1;
