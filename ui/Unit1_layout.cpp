// The main window's controls, their places at 96 dpi, looks and anchors.
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Pathlab.h"
#include "Unit1.h"
#include "anchoring.h"
#include "pictures.h"
#include "window_font.h"
#include "window_placement.h"

namespace {

// The client area that the designed outer size of 565 x 300 leaves inside a
// sizeable frame; it is also the smallest size.
const QSize kClientSize(558, 274);

const QColor kMemoBackground(0, 128, 128);

constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges kLeftTopRight = kLeftTop | Qt::RightEdge;
constexpr Qt::Edges kAllFour = kLeftTopRight | Qt::BottomEdge;
constexpr Qt::Edges kRightBottom = Qt::RightEdge | Qt::BottomEdge;

void CentreOnPrimaryScreen(QWidget& window, QSize size) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect(QPoint(0, 0), size);
  window.setGeometry(QRect(CentredIn(area, size), size));
}

void Place(QWidget* control, int left, int top, int width, int height, Qt::Edges anchors) {
  control->setGeometry(left, top, width, height);
  Anchor(control, anchors);
}

QGroupBox* GroupBoxWithoutCaption(QWidget* parent) { return new QGroupBox(QString(), parent); }

QPushButton* PushButton(const char* caption, QWidget* parent) {
  return new QPushButton(QString::fromUtf8(caption), parent);
}

// Teal with bold white text, a vertical scroll bar always shown and lines
// wrapped at the memo's width.
QPlainTextEdit* Memo(QWidget* page) {
  auto* memo = new QPlainTextEdit(page);
  QPalette palette = memo->palette();
  palette.setColor(QPalette::Base, kMemoBackground);
  palette.setColor(QPalette::Text, Qt::white);
  memo->setPalette(palette);
  QFont font = memo->font();
  font.setBold(true);
  memo->setFont(font);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setTabChangesFocus(true);  // Tab leaves the memo, as in the focus order

  auto* fill = new QVBoxLayout(page);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(memo);
  return memo;
}

QWidget* TabSheet(QTabWidget* pages, const char* caption) {
  auto* sheet = new QWidget(pages);
  pages->addTab(sheet, QString::fromUtf8(caption));
  return sheet;
}

}  // namespace

void TForm1::CreateControls() {
  setWindowTitle(QStringLiteral("Zelvora"));
  setWindowIcon(ApplicationIcon());
  setMinimumSize(kClientSize);
  CentreOnPrimaryScreen(*this, kClientSize);
  setFont(WindowFont());
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);

  // Controls are created in their keyboard focus order, which Qt follows:
  // "Çık", "Hakkında", "Başla", the tab control with the memo of its page, and
  // "Yardım" last although it stands leftmost.
  GroupBox1 = GroupBoxWithoutCaption(this);
  Place(GroupBox1, 7, 2, 544, 265, kAllFour);

  Button1 = PushButton("Çık", GroupBox1);
  Place(Button1, 454, 229, 66, 24, kRightBottom);
  Button3 = PushButton("Hakkında", GroupBox1);
  Place(Button3, 310, 229, 66, 24, kRightBottom);
  Button4 = PushButton("Başla", GroupBox1);
  Button4->setEnabled(false);
  Place(Button4, 382, 229, 66, 24, kRightBottom);

  Panel1 = new QFrame(GroupBox1);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(1);
  Place(Panel1, 103, 24, 424, 23, kLeftTopRight);

  PathLabel1 = new TPathLabel(Panel1);
  PathLabel1->setLayoutDirection(Qt::LeftToRight);
  PathLabel1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Place(PathLabel1, 5, 4, 413, 14, kLeftTopRight);

  SpeedButton1 = new QToolButton(GroupBox1);
  SpeedButton1->setText(QString::fromUtf8("Dizin Seç"));
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  Place(SpeedButton1, 17, 24, 75, 24, kLeftTop);

  GroupBox2 = GroupBoxWithoutCaption(GroupBox1);
  Place(GroupBox2, 13, 60, 521, 157, kAllFour);

  PageControl1 = new QTabWidget(GroupBox2);
  PageControl1->setMinimumSize(270, 100);
  Place(PageControl1, 9, 14, 501, 125, kAllFour);
  TabSheet1 = TabSheet(PageControl1, "Yorumunuz");
  Memo1 = Memo(TabSheet1);
  TabSheet2 = TabSheet(PageControl1, "Rapor");
  Memo2 = Memo(TabSheet2);
  PageControl1->setCurrentWidget(TabSheet1);

  Button2 = PushButton("Yardım", GroupBox1);
  Place(Button2, 238, 229, 66, 24, kRightBottom);

  Image1 = new QLabel(this);
  Image1->setPixmap(SizeGripPicture());
  Place(Image1, 542, 257, 16, 17, kRightBottom);

  Button1->setFocus();
}
