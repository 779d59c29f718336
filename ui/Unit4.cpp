#include "Unit4.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

#include "help_text.h"
#include "native_text.h"
#include "window_font.h"
#include "window_placement.h"

TForm4* Form4 = nullptr;

namespace {

const QSize kClientSize(479, 306);
const QColor kMemoBackground(0, 128, 128);

// Read-only, but selectable with the mouse and the keyboard.
QTextEdit* HelpMemo(QWidget* window) {
  auto* memo = new QTextEdit(window);
  memo->setAcceptRichText(false);
  QStringList lines;
  for (const std::string& line : forms::HelpLines()) lines << FromNative(line);
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  memo->selectAll();
  memo->setAlignment(Qt::AlignHCenter);
  memo->moveCursor(QTextCursor::Start);
  memo->setReadOnly(true);
  memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setLineWrapMode(QTextEdit::WidgetWidth);
  QPalette colors = memo->palette();
  colors.setColor(QPalette::Base, kMemoBackground);
  colors.setColor(QPalette::Text, Qt::white);
  memo->setPalette(colors);
  QFont bold = WindowFont();
  bold.setBold(true);
  memo->setFont(bold);
  return memo;
}

}  // namespace

TForm4::TForm4(QWidget* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow) {
  CreateControls();
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TForm4::CreateControls() {
  // A fixed dialog frame with its close button only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Zelvora"));
  setAttribute(Qt::WA_QuitOnClose, false);  // only the main window ends the program
  setFixedSize(kClientSize);
  setFont(WindowFont());
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);

  Memo1 = HelpMemo(this);
  Memo1->setGeometry(6, 8, 467, 249);

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText(QStringLiteral("Tamam"));
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  SpeedButton1->setGeometry(6, 266, 467, 35);
}

void TForm4::SpeedButton1Click() { ReturnToMainWindow(); }

void TForm4::FormClose(QCloseEvent* event) {
  ReturnToMainWindow();
  event->accept();  // completes as a hide: the window lives on
}

void TForm4::ReturnToMainWindow() {
  if (mainWindow_ != nullptr) mainWindow_->setEnabled(true);
  hide();
}

void TForm4::closeEvent(QCloseEvent* event) { FormClose(event); }

void TForm4::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      move(CentredIn(screen->geometry(), frameGeometry().size()));
    }
  }
  QWidget::showEvent(event);
}
