// A memo that shows whole lines only, as a Windows multi-line edit does:
// a line that the bottom edge would cut is not drawn at all.
#pragma once

#include <QPlainTextEdit>

class WholeLinesMemo : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The top of the first line that does not fit above the bottom edge, or
  // the viewport's height when every line shown fits.
  int FirstCutLineTop() const;
};
