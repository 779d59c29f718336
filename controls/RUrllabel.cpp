/*
 * Shows a text as a link and opens it when clicked. The press and release handlers together
 * recognise a click; Click then builds the full link with LinkOf and passes it to OpenLink. The
 * constructor sets OpenLink and ShowMessage to the desktop's versions, and the rest of the class
 * reaches the desktop through these two only.
 */
#include "RUrllabel.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QUrl>

namespace {

void OpenWithDesktop(const QString& link) {
  // Tolerant parsing keeps the joined link as it is instead of escaping it.
  QDesktopServices::openUrl(QUrl::fromEncoded(link.toUtf8(), QUrl::TolerantMode));
}

void ShowPlainMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace

const QColor TRUrllabel::kLinkColor{0, 0, 255};

QString LinkOf(TUrlType urlType, const QString& url, const QString& customUrlType,
               const QString& mailSubject) {
  switch (urlType) {
    case TUrlType::Http:
      return QStringLiteral("http://") + url;
    case TUrlType::Mail:
      return QStringLiteral("mailto:") + url + QStringLiteral("?Subject=") + mailSubject;
    case TUrlType::Ftp:
      return QStringLiteral("ftp://") + url;
    case TUrlType::Custom:
      return customUrlType + url;
  }
  return url;
}

TRUrllabel::TRUrllabel(QWidget* owner)
    : QLabel(owner), OpenLink(OpenWithDesktop), ShowMessage(ShowPlainMessage) {
  SetFontColor(kLinkColor);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  setCursor(Qt::PointingHandCursor);
}

void TRUrllabel::SetURL(const QString& url) {
  if (url != url_) url_ = url;
}

// The type must be Mail before the subject is set; for another type the user gets a message and
// the old subject stays.
void TRUrllabel::SetMailSubject(const QString& subject) {
  if (urlType_ != TUrlType::Mail) {
    ShowMessage(QStringLiteral("Must be only on MAIL type"));
    return;
  }
  mailSubject_ = subject;
}

QColor TRUrllabel::FontColor() const { return palette().color(foregroundRole()); }

void TRUrllabel::SetFontColor(const QColor& color) {
  QPalette colors = palette();
  colors.setColor(foregroundRole(), color);
  setPalette(colors);
}

void TRUrllabel::Click() { OpenLink(LinkOf(urlType_, url_, customUrlType_, mailSubject_)); }

void TRUrllabel::enterEvent(QEnterEvent* event) {
  if (detectMouse_) SetFontColor(activeColor_);
  QLabel::enterEvent(event);
  if (onMouseEnter_) onMouseEnter_(this);
}

void TRUrllabel::leaveEvent(QEvent* event) {
  // Goes back to the fixed link colour, not to a colour set earlier through SetFontColor.
  if (detectMouse_) SetFontColor(kLinkColor);
  QLabel::leaveEvent(event);
  if (onMouseLeave_) onMouseLeave_(this);
}

void TRUrllabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void TRUrllabel::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs the left button pressed and released on the label; dragging off before the
  // release cancels it. This is worked out before pressed_ is cleared, and Click runs last, after
  // QLabel has handled the release.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) Click();
}
