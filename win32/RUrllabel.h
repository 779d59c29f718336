// TRUrllabel: a label that opens a link when clicked. Its text is underlined
// blue and turns ActiveColor while the pointer is over it (when DetectMouse
// is set); the pointer is the hand over it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "url_type.h"

extern const char* const kLinkLabelClass;
void RegisterLinkLabelClass();

class TRUrllabel {
 public:
  using TNotifyEvent = std::function<void(TRUrllabel* sender)>;
  static constexpr COLORREF kLinkColor = RGB(0, 0, 255);

  // Takes over a control of kLinkLabelClass, which lives as long as the label.
  explicit TRUrllabel(HWND label);
  ~TRUrllabel();
  TRUrllabel(const TRUrllabel&) = delete;
  TRUrllabel& operator=(const TRUrllabel&) = delete;

  HWND Handle() const { return label_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  bool DetectMouse() const { return detectMouse_; }
  void SetDetectMouse(bool detect) { detectMouse_ = detect; }
  TUrlType UrlType() const { return urlType_; }
  void SetUrlType(TUrlType type) { urlType_ = type; }
  const std::string& CustomUrlType() const { return customUrlType_; }
  void SetCustomUrlType(const std::string& prefix) { customUrlType_ = prefix; }
  COLORREF ActiveColor() const { return activeColor_; }
  void SetActiveColor(COLORREF colour) { activeColor_ = colour; }
  const std::string& MailSubject() const { return mailSubject_; }
  // Refused with a message unless the label is of the Mail type.
  void SetMailSubject(const std::string& subject);
  const std::string& URL() const { return url_; }
  void SetURL(const std::string& url);

  COLORREF FontColor() const { return fontColor_; }
  void SetFontColor(COLORREF colour);

  // Opens the link, built from the type, the URL and the subject.
  void Click();

  // The outside world, replaceable so that no test starts a browser or waits
  // on a message box. Default: ShellExecuteA "open" with the desktop window
  // as owner; a plain message box.
  std::function<void(const std::string& link)> OpenLink;
  std::function<void(const std::string& text)> ShowMessage;

  // What the control's window procedure passes on.
  void MouseEntered();
  void MouseLeft();
  // A click is a release of the left button over the label after a press on
  // it; a release that comes without that press opens nothing.
  void LeftButtonPressed();
  void LeftButtonReleased(POINT position);

 private:
  HWND label_;
  bool detectMouse_ = true;
  TUrlType urlType_ = TUrlType::Http;
  std::string customUrlType_;
  COLORREF activeColor_ = RGB(255, 0, 0);
  std::string mailSubject_;
  std::string url_;
  COLORREF fontColor_ = kLinkColor;
  bool inside_ = false;
  bool pressed_ = false;
};
