// TPathLabel: a one-line label for paths. It keeps the full path it was given
// and shows it shortened with "\..." after the drive when it is wider than
// the label, measured in the label's own font. Caption always reads back the
// full path.
#pragma once

#include <windows.h>

#include <string>

extern const char* const kPathLabelClass;  // a static control that never wraps

class TPathLabel {
 public:
  explicit TPathLabel(HWND label) : label_(label) {}

  HWND Handle() const { return label_; }
  const std::string& Caption() const { return fullText_; }
  // Stores the path and shortens it to the label's present width.
  void SetCaption(const std::string& path);
  // The text the label shows.
  std::string DisplayText() const;

 private:
  bool Fits(const std::string& text) const;

  HWND label_;
  std::string fullText_;
};
