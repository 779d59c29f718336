/*
 * Keeps the assigned path apart from the text on display: SetCaption hands the path and a width
 * test to ShortenedPath and shows what comes back.
 */
#include "Pathlab.h"

#include <QFontMetrics>

#include <string>

#include "path_shortening.h"

namespace {

const char* const kHeightSample = "Aj|";

}  // namespace

TPathLabel::TPathLabel(QWidget* owner) : QLabel(owner) {
  setTextFormat(Qt::PlainText);  // a path is never markup
  setWordWrap(false);
  if (owner != nullptr) {
    const QFontMetrics metrics(owner->font());
    resize(width(), metrics.size(Qt::TextSingleLine, QString::fromLatin1(kHeightSample)).height());
  }
}

QString TPathLabel::Caption() const { return fullText_; }

void TPathLabel::SetCaption(const QString& value) {
  fullText_ = value;
  const auto fits = [this](const std::u16string& text) {
    return Fits(QString::fromStdU16String(text));
  };
  setText(QString::fromStdU16String(forms::ShortenedPath(value.toStdU16String(), fits)));
}

// Measures in the label's current font; text exactly as wide as the label, say 100 pixels in 100,
// still fits.
bool TPathLabel::Fits(const QString& text) const {
  return fontMetrics().horizontalAdvance(text) <= width();
}
