#include "Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleHints>
#include <QTabWidget>
#include <QToolButton>

#include <exception>

#include "Pathlab.h"
#include "Unit3.h"
#include "Unit4.h"
#include "batch_run.h"
#include "chosen_folder.h"
#include "file_system.h"
#include "folder_browser.h"
#include "form1_layout.h"
#include "form_builder.h"
#include "native_text.h"
#include "pictures.h"
#include "program_values.h"

bool FirstMemoClick = true;
TForm1* Form1 = nullptr;

namespace {

std::chrono::milliseconds SystemDoubleClickTime() {
  return std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), startButton_(SystemDoubleClickTime) {
  CreateControls();
  ConnectHandlers();
  BrowseForFolder = [this] { return ::BrowseForFolder(this, PathLabel1->Caption()); };
  ShowMessage = [this](QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, this);
    box.exec();
  };
}

void TForm1::CreateControls() {
  BuildForm(*this, forms::TForm1Layout());
  setWindowIcon(ApplicationIcon());
  GroupBox1 = ControlOf<QGroupBox>(*this, "GroupBox1");
  Button1 = ControlOf<QPushButton>(*this, "Button1");
  Button3 = ControlOf<QPushButton>(*this, "Button3");
  Button4 = ControlOf<QPushButton>(*this, "Button4");
  Panel1 = ControlOf<QFrame>(*this, "Panel1");
  PathLabel1 = ControlOf<TPathLabel>(*this, "PathLabel1");
  SpeedButton1 = ControlOf<QToolButton>(*this, "SpeedButton1");
  GroupBox2 = ControlOf<QGroupBox>(*this, "GroupBox2");
  PageControl1 = ControlOf<QTabWidget>(*this, "PageControl1");
  TabSheet1 = ControlOf<QWidget>(*this, "TabSheet1");
  TabSheet2 = ControlOf<QWidget>(*this, "TabSheet2");
  Memo1 = ControlOf<QPlainTextEdit>(*this, "Memo1");
  Memo2 = ControlOf<QPlainTextEdit>(*this, "Memo2");
  Image1 = ControlOf<QLabel>(*this, "Image1");
  Button2 = ControlOf<QPushButton>(*this, "Button2");
}

void TForm1::ConnectHandlers() {
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  Memo1->viewport()->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    Memo1MouseDown(press->button(), press->modifiers(), press->position().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::Button1Click() { close(); }

void TForm1::SpeedButton1Click() {
  DisableWindow();
  QString folder;
  try {
    folder = BrowseForFolder();
  } catch (const std::exception& error) {
    setEnabled(true);
    ShowError(error.what());
    return;
  }
  if (!folder.isEmpty()) {
    // A drive's root keeps its closing separator, any other folder has none.
    const QString path = QDir::toNativeSeparators(folder);
    ChosenFolder = FolderToWalk(ToNative(path));
    PathLabel1->SetCaption(path);
    Button4->setEnabled(true);
  }
  setEnabled(true);
}

void TForm1::Button4Click() {
  const forms::StartButtonReaction reaction = startButton_.Click(runWindow_);
  if (reaction.message == forms::ClickMessage::Plain) {
    ShowMessage(QMessageBox::NoIcon, FromNative(reaction.text));
  } else if (reaction.message == forms::ClickMessage::Error) {
    ShowError(reaction.text.c_str());
  }
  // A close asked for during the run takes effect once the run is over.
  if (reaction.close) close();
}

void TForm1::Button3Click() {
  if (Form3 == nullptr) return;
  DisableWindow();
  Form3->show();
}

void TForm1::Memo1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
  if (!FirstMemoClick) return;
  Memo1->clear();
  FirstMemoClick = false;
}

void TForm1::Button2Click() {
  if (Form4 == nullptr) return;
  DisableWindow();
  Form4->show();
  Form4->raise();
  Form4->activateWindow();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Disabled while Help, About or the folder browser is open, the window
  // takes no input, its close button included.
  if (!isEnabled()) {
    event->ignore();
    return;
  }
  if (!startButton_.MayClose()) {
    event->ignore();
    return;
  }
  event->accept();
  // Closing the main window ends the program, also while Help or About is open.
  QCoreApplication::exit(0);
}

void TForm1::DisableWindow() {
  focusBeforeDisabling_ = focusWidget();
  setEnabled(false);
}

// Disabling takes the focus from the window's controls; enabled again, the
// window gives it back to the control that had it, as Windows does.
// Activated while disabled (a click on it while Help or About is open), it
// hands the activation to the open window it waits for, as Windows does,
// so that the keys go there.
void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isEnabled()) {
    for (QWidget* owned : {static_cast<QWidget*>(Form4), static_cast<QWidget*>(Form3)}) {
      if (owned != nullptr && owned->isVisible()) {
        owned->raise();
        owned->activateWindow();
        break;
      }
    }
  }
  if (event->type() == QEvent::EnabledChange && isEnabled() && !focusBeforeDisabling_.isNull()) {
    focusBeforeDisabling_->setFocus();
    focusBeforeDisabling_.clear();
  }
}

void TForm1::ShowError(const char* what) { ShowMessage(QMessageBox::Critical, FromNative(what)); }
