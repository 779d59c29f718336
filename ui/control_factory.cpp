/*
 * Turns one layout control into a Qt widget. CreateControl has WidgetOfKind pick the maker for the
 * control's kind, then applies name, font, place, minimum size and enabled state in that order, so
 * the makers set only what is special to their kind. Captions, memo lines and link texts are
 * converted from native bytes to QString on the way.
 */
#include "control_factory.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "Pathlab.h"
#include "RUrllabel.h"
#include "about_picture.h"
#include "native_text.h"
#include "picture_label.h"
#include "pictures.h"
#include "qt_colour.h"
#include "qt_font.h"
#include "whole_lines_memo.h"

namespace {

using forms::Control;
using forms::ControlKind;

QString CaptionOf(const Control& control) { return FromNative(control.caption); }

// Lines "a" and "b" give "a\nb": no break follows the last line, and no lines give an empty text.
QString TextOf(const forms::MemoSettings& memo) {
  QStringList lines;
  for (const std::string& line : memo.lines) lines << FromNative(line);
  return lines.join(QLatin1Char('\n'));
}

// Each channel is averaged in whole numbers, rounding down: 0 and 255 give 127.
QColor Halfway(const QColor& a, const QColor& b) {
  return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// The layout's colours in every state; disabled, the text fades halfway into
// the background, so that a person sees that typing is off.
void SetColours(QWidget* widget, const Control& control, QPalette::ColorRole background,
                QPalette::ColorRole text) {
  QPalette colours = widget->palette();
  // An invalid colour leaves the widget's own background in place.
  const QColor back = QtColour(control.colour);
  if (back.isValid()) colours.setColor(background, back);
  if (control.font) colours.setColor(text, QtColour(control.font->colour));
  // This must come last: setColor without a group sets every group, and the blend reads the
  // colours just set. Black on white becomes 127, 127, 127 when disabled.
  colours.setColor(
      QPalette::Disabled, text,
      Halfway(colours.color(QPalette::Active, text), colours.color(QPalette::Active, background)));
  widget->setPalette(colours);
}

// The layout becomes the parent's own, and a widget can hold just one, so only one control can
// fill a given parent.
void FillParent(QWidget* control, QWidget* parent) {
  auto* fill = new QVBoxLayout(parent);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(control);
}

// A template because the rich and the plain edit each declare their own wrap modes, so no common
// base class would serve.
template <class Edit>
void ApplyMemoSettings(Edit* memo, const forms::MemoSettings& settings) {
  memo->setVerticalScrollBarPolicy(settings.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAsNeeded);
  memo->setLineWrapMode(settings.wordWrap ? Edit::WidgetWidth : Edit::NoWrap);
  memo->setTabChangesFocus(true);  // Tab leaves the memo for the next control
  if (settings.readOnly) {
    memo->setReadOnly(true);
    // setReadOnly resets these flags, so they are set after it. The text can still be selected and
    // copied, with the keyboard too.
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
}

// A plain memo; lines centred need the rich text edit, as the plain one
// cannot centre them.
QWidget* Memo(const Control& control, QWidget* parent) {
  if (control.memo.centred) {
    auto* memo = new QTextEdit(parent);
    memo->setAcceptRichText(false);
    memo->setPlainText(TextOf(control.memo));
    // setAlignment works on the paragraphs of the selection, so everything is selected first;
    // moving the cursor to the start then drops the selection.
    memo->selectAll();
    memo->setAlignment(Qt::AlignHCenter);
    memo->moveCursor(QTextCursor::Start);
    ApplyMemoSettings(memo, control.memo);
    SetColours(memo, control, QPalette::Base, QPalette::Text);
    return memo;
  }
  auto* memo = new WholeLinesMemo(TextOf(control.memo), parent);
  ApplyMemoSettings(memo, control.memo);
  SetColours(memo, control, QPalette::Base, QPalette::Text);
  return memo;
}

// No picture, or an About picture that cannot be decoded, gives a null pixmap, and the control
// stays empty.
QPixmap PixmapOf(forms::Picture picture) {
  switch (picture) {
    case forms::Picture::SizeGrip:
      return SizeGripPicture();  // masked: its background lets the parent show
    case forms::Picture::AboutPicture:
      return QPixmap::fromImage(AboutPicture());
    case forms::Picture::None:
      break;
  }
  return QPixmap();
}

QWidget* Picture(const Control& control, QWidget* parent) {
  auto* picture = new PictureLabel(parent);
  picture->setPixmap(PixmapOf(control.picture));
  picture->setScaledContents(control.stretched);
  return picture;
}

QWidget* LinkLabel(const Control& control, QWidget* parent) {
  auto* label = new TRUrllabel(parent);
  label->setText(CaptionOf(control));
  if (control.font) label->SetFontColor(QtColour(control.font->colour));
  // The properties in their declaration order, so that the type is set when
  // the subject comes.
  const forms::LinkSettings& link = control.link;
  label->SetDetectMouse(link.detectMouse);
  label->SetUrlType(link.urlType);
  label->SetCustomUrlType(FromNative(link.customUrlType));
  label->SetActiveColor(QtColour(link.activeColour));
  // A mail link gets its subject even when that is empty; other types get one only if the layout
  // names it.
  if (link.urlType == TUrlType::Mail || !link.mailSubject.empty()) {
    label->SetMailSubject(FromNative(link.mailSubject));
  }
  label->SetURL(FromNative(link.url));
  return label;
}

// addTab moves the sheet into the tab widget's inner stack, so `parent` is afterwards its ancestor
// and no longer its direct parent. Under a parent that is no tab widget the sheet stays a plain
// child without a tab.
QWidget* TabSheet(const Control& control, QWidget* parent) {
  auto* pages = qobject_cast<QTabWidget*>(parent);
  auto* sheet = new QWidget(parent);
  if (pages != nullptr) pages->addTab(sheet, CaptionOf(control));
  return sheet;
}

QWidget* PushButton(const Control& control, QWidget* parent) {
  auto* button = new QPushButton(CaptionOf(control), parent);
  // Enter and Return press the button that has the focus, as Space does.
  button->setAutoDefault(true);
  return button;
}

QWidget* SpeedButton(const Control& control, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(CaptionOf(control));
  // A flat button draws its raised frame only while the mouse is over it.
  button->setAutoRaise(control.flat);
  return button;
}

QWidget* Panel(const Control& control, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Panel | (control.lowered ? QFrame::Sunken : QFrame::Raised));
  panel->setLineWidth(1);
  return panel;
}

QWidget* PathLabel(const Control& control, QWidget* parent) {
  auto* label = new TPathLabel(parent);
  // Otherwise the direction is inherited, and under a right-to-left one Qt mirrors AlignLeft to
  // the right.
  if (control.leftToRight) label->setLayoutDirection(Qt::LeftToRight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QWidget* Label(const Control& control, QWidget* parent) {
  auto* label = new QLabel(CaptionOf(control), parent);
  // By default QLabel guesses the format, and a caption that looks like markup would be rendered
  // as such.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QWidget* WidgetOfKind(const Control& control, QWidget* parent) {
  switch (control.kind) {
    case ControlKind::GroupBox:
      return new QGroupBox(QString(), parent);
    case ControlKind::Panel:
      return Panel(control, parent);
    case ControlKind::PushButton:
      return PushButton(control, parent);
    case ControlKind::SpeedButton:
      return SpeedButton(control, parent);
    case ControlKind::PageControl:
      return new QTabWidget(parent);
    case ControlKind::TabSheet:
      return TabSheet(control, parent);
    case ControlKind::Memo:
      return Memo(control, parent);
    case ControlKind::Label:
      return Label(control, parent);
    case ControlKind::PathLabel:
      return PathLabel(control, parent);
    case ControlKind::LinkLabel:
      return LinkLabel(control, parent);
    case ControlKind::Picture:
      return Picture(control, parent);
  }
  // A kind without a case above gets a bare widget, so CreateControl has a widget to work on
  // whatever the kind.
  return new QWidget(parent);
}

void Place(QWidget* widget, const Control& control, QWidget* parent) {
  if (control.kind == ControlKind::TabSheet) return;  // the page control places its pages
  if (control.fillsParent) {
    FillParent(widget, parent);
    return;
  }
  const forms::Rect& r = control.rect;
  widget->setGeometry(r.left, r.top, r.width, r.height);
  // Keeps the left and top just set and replaces the designed width and height by what the text
  // needs in the widget's font.
  if (control.sizedToText) widget->adjustSize();
}

}  // namespace

QWidget* CreateControl(const Control& control, QWidget* parent) {
  QWidget* widget = WidgetOfKind(control, parent);
  // ControlOf finds the widget by this name later, so it must be set here and be unique within the
  // window.
  widget->setObjectName(QString::fromLatin1(control.name));
  // Set before Place, since a control sized to its text is measured in this font. Without one the
  // widget inherits its parent's.
  if (control.font) widget->setFont(QtFont(*control.font));
  Place(widget, control, parent);
  // One positive side is enough, as zero means no limit: 0 x 50 limits the height alone. A minimum
  // above the designed size enlarges the widget at once, so a width of 80 with a minimum of 100
  // becomes 100.
  if (control.minimumSize.width > 0 || control.minimumSize.height > 0) {
    widget->setMinimumSize(control.minimumSize.width, control.minimumSize.height);
  }
  // Disabling reaches the controls inside as well: one that is enabled in its own right still
  // takes no input while its parent is disabled.
  widget->setEnabled(control.enabled);
  return widget;
}
