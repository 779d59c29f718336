// TRUrllabel: a label that opens a web, mail, ftp or custom link with the
// desktop's opener (xdg-open), and whose text follows the pointer.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include <functional>
#include <utility>

#include "url_type.h"

class TRUrllabel : public QLabel {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(TRUrllabel* sender)>;

  // Link colour outside the pointer, also after it has left.
  static const QColor kLinkColor;

  explicit TRUrllabel(QWidget* owner = nullptr);

  // The added properties, in their order.
  TNotifyEvent OnMouseEnter() const { return onMouseEnter_; }
  void SetOnMouseEnter(TNotifyEvent handler) { onMouseEnter_ = std::move(handler); }
  TNotifyEvent OnMouseLeave() const { return onMouseLeave_; }
  void SetOnMouseLeave(TNotifyEvent handler) { onMouseLeave_ = std::move(handler); }
  bool DetectMouse() const { return detectMouse_; }
  void SetDetectMouse(bool detectMouse) { detectMouse_ = detectMouse; }
  TUrlType UrlType() const { return urlType_; }
  void SetUrlType(TUrlType urlType) { urlType_ = urlType; }
  QString URL() const { return url_; }
  void SetURL(const QString& url);
  QString CustomUrlType() const { return customUrlType_; }
  void SetCustomUrlType(const QString& prefix) { customUrlType_ = prefix; }
  QColor ActiveColor() const { return activeColor_; }
  void SetActiveColor(const QColor& color) { activeColor_ = color; }
  QString MailSubject() const { return mailSubject_; }
  // Refused with a message unless UrlType is Mail.
  void SetMailSubject(const QString& subject);

  // The label's font colour (the colour of its text).
  QColor FontColor() const;
  void SetFontColor(const QColor& color);

  // Opens the link; replaces the label's own click.
  void Click();

  // The outside world, replaceable so that no test starts a browser or waits
  // on a dialog. By default the link goes to the desktop's opener (xdg-open)
  // and the message to a plain box with an OK button.
  std::function<void(const QString& link)> OpenLink;
  std::function<void(const QString& text)> ShowMessage;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TNotifyEvent onMouseEnter_;
  TNotifyEvent onMouseLeave_;
  bool detectMouse_ = true;
  TUrlType urlType_ = TUrlType::Http;
  QString customUrlType_;
  QColor activeColor_{255, 0, 0};
  QString mailSubject_;
  QString url_;
  bool pressed_ = false;  // the left button went down over the label
};
