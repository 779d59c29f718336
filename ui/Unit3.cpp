#include "Unit3.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

#include "RUrllabel.h"
#include "about_note.h"
#include "about_picture.h"
#include "anchoring.h"
#include "maker_addresses.h"
#include "native_text.h"
#include "pictures.h"
#include "window_font.h"
#include "window_placement.h"

TForm3* Form3 = nullptr;

namespace {

// The designed outer size of 394 x 260, with its minimum of 383 x 260, leaves
// these client areas inside a sizeable frame.
const QSize kClientSize(386, 233);
const QSize kMinimumClientSize(375, 233);

constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges kLeftBottom = Qt::LeftEdge | Qt::BottomEdge;
constexpr Qt::Edges kRightBottom = Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges kAllFour = kLeftTop | kRightBottom;

// "Comic Sans MS" where it is installed, else its look-alike Comic Neue.
QFont TitleFont(int pixelHeight) {
  QFont font;
  font.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue")});
  font.setPixelSize(pixelHeight);
  font.setBold(true);
  return font;
}

// A label that takes the size of its caption in the given font. It is
// anchored once sized, since the anchors keep the size it has then.
QLabel* TextLabel(const QString& caption, QWidget* parent, QPoint place, Qt::Edges anchors,
                  const QFont& font) {
  auto* label = new QLabel(caption, parent);
  label->setFont(font);
  label->move(place);
  label->adjustSize();
  Anchor(label, anchors);
  return label;
}

QLabel* TextLabel(const QString& caption, QWidget* parent, QPoint place, Qt::Edges anchors) {
  return TextLabel(caption, parent, place, anchors, parent->font());
}

TRUrllabel* LinkLabel(const char* caption, QWidget* parent, QPoint place) {
  auto* label = new TRUrllabel(parent);
  QFont underlined = WindowFont();
  underlined.setUnderline(true);
  label->setFont(underlined);
  label->SetFontColor(TRUrllabel::kLinkColor);
  label->SetDetectMouse(true);
  label->SetActiveColor(QColor(255, 0, 0));
  label->setText(QString::fromLatin1(caption));
  label->move(place);
  label->adjustSize();
  Anchor(label, kLeftBottom);
  return label;
}

QString NoteText() {
  QStringList lines;
  for (const std::string& line : forms::AboutNoteLines()) lines << FromNative(line);
  return lines.join(QLatin1Char('\n'));
}

QString WithoutHttpPrefix(const char* address) {
  QString text = QString::fromLatin1(address);
  const QString prefix = QStringLiteral("http://");
  return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

}  // namespace

TForm3::TForm3(QWidget* mainWindow) : QWidget(nullptr), mainWindow_(mainWindow) {
  CreateControls();
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TForm3::CreateControls() {
  // A sizeable frame with a caption but no caption buttons and no system menu.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Zelvora"));
  setAttribute(Qt::WA_QuitOnClose, false);  // only the main window ends the program
  resize(kClientSize);
  setMinimumSize(kMinimumClientSize);
  setFont(WindowFont());
  QPalette face = palette();
  face.setColor(QPalette::Window, face.color(QPalette::Button));
  setPalette(face);

  GroupBox1 = new QGroupBox(QString(), this);
  GroupBox1->setGeometry(8, 4, 368, 177);
  CreateGroupBoxControls();
  Anchor(GroupBox1, kAllFour);

  CreateAddressControls();

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText(QStringLiteral("OK"));
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  SpeedButton1->setGeometry(295, 196, 74, 26);
  Anchor(SpeedButton1, kRightBottom);

  Image1 = new QLabel(this);
  Image1->setPixmap(SizeGripPicture());
  Image1->setGeometry(370, 216, 16, 17);
  Anchor(Image1, kRightBottom);

  Memo1->setFocus();
}

void TForm3::CreateGroupBoxControls() {
  Image2 = new QLabel(GroupBox1);
  Image2->setScaledContents(true);
  Image2->setPixmap(QPixmap::fromImage(AboutPicture()));
  Image2->setGeometry(16, 27, 74, 83);
  Anchor(Image2, kLeftTop);

  Label1 = TextLabel(QStringLiteral("Zelvora"), GroupBox1, {109, 17}, kLeftTop, TitleFont(17));
  Label2 = TextLabel(QStringLiteral("v 1.0"), GroupBox1, {302, 45}, kLeftTop, TitleFont(16));
  Label6 = TextLabel(QString::fromUtf8("Her ihtimale karşı Not :"), GroupBox1, {104, 75}, kLeftTop);

  Memo1 = new QPlainTextEdit(NoteText(), GroupBox1);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QPalette menu = Memo1->palette();
  menu.setColor(QPalette::Base, QApplication::palette("QMenu").color(QPalette::Window));
  Memo1->setPalette(menu);
  Memo1->setGeometry(102, 93, 256, 73);
  Anchor(Memo1, kAllFour);
}

void TForm3::CreateAddressControls() {
  Label3 = TextLabel(QStringLiteral("Site :"), this, {10, 193}, kLeftBottom);
  RUrllabel1 = LinkLabel(MakerWebAddress, this, {37, 191});
  RUrllabel1->SetUrlType(TUrlType::Http);
  RUrllabel1->SetURL(WithoutHttpPrefix(MakerWebAddress));

  Label4 = TextLabel(QStringLiteral("Posta :"), this, {10, 208}, kLeftBottom);
  RUrllabel2 = LinkLabel(MakerMailAddress, this, {47, 207});
  RUrllabel2->SetUrlType(TUrlType::Mail);
  RUrllabel2->SetURL(QString::fromLatin1(MakerMailAddress));
  RUrllabel2->SetMailSubject(QString());
}

void TForm3::SpeedButton1Click() {
  if (mainWindow_ != nullptr) mainWindow_->setEnabled(true);
  hide();
}

void TForm3::FormClose(QCloseEvent* event) { event->ignore(); }

void TForm3::closeEvent(QCloseEvent* event) { FormClose(event); }

void TForm3::showEvent(QShowEvent* event) {
  if (!placed_) {
    placed_ = true;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      // The desktop: the area spanning all monitors.
      move(CentredIn(screen->virtualGeometry(), frameGeometry().size()));
    }
  }
  QWidget::showEvent(event);
}
