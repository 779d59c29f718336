/*
 * Turns pointer events on a label into colour changes, handler calls and opened links. The link is
 * built only at the click, from the type, URL, custom prefix and mail subject held then. A left
 * press and release over the label lead to Click, which passes the link to the replaceable
 * OpenLink.
 */
#include "RUrllabel.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>

#include <string>

#include "link_building.h"

namespace {

// The desktop's opener gets the link as it stands: a QUrl would escape its
// blanks and percent signs on the way. What the opener does with a link it
// cannot open is its own affair.
void OpenWithDesktop(const QString& link) {
  // The link is a single list element, so blanks in it do not split it into several arguments.
  QProcess::startDetached(QStringLiteral("xdg-open"), {link});
}

void ShowPlainMessage(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace

const QColor TRUrllabel::kLinkColor{0, 0, 255};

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

void TRUrllabel::SetMailSubject(const QString& subject) {
  // The type must be Mail before the subject is set; otherwise the earlier subject stays.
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

void TRUrllabel::Click() {
  const std::string link = forms::LinkOf(urlType_, url_.toStdString(), customUrlType_.toStdString(),
                                         mailSubject_.toStdString());
  OpenLink(QString::fromStdString(link));
}

void TRUrllabel::enterEvent(QEnterEvent* event) {
  if (detectMouse_) SetFontColor(activeColor_);
  QLabel::enterEvent(event);
  // Called last, so a colour the handler sets is not overwritten here.
  if (onMouseEnter_) onMouseEnter_(this);
}

void TRUrllabel::leaveEvent(QEvent* event) {
  if (detectMouse_) SetFontColor(kLinkColor);
  QLabel::leaveEvent(event);
  if (onMouseLeave_) onMouseLeave_(this);
}

void TRUrllabel::mousePressEvent(QMouseEvent* event) {
  // A press of another button clears the flag, so it also cancels a left click under way.
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void TRUrllabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  // Runs after the flag is reset, so whatever OpenLink does finds no press pending.
  if (click) Click();
}
