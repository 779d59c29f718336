// TPathLabel: a one-line label that keeps a full path and shows it shortened
// to the label's width.
#pragma once

#include <QLabel>
#include <QString>

class TPathLabel : public QLabel {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

 public:
  // Takes the height of one line of the owner's font; the label never sizes
  // itself to its text.
  explicit TPathLabel(QWidget* owner = nullptr);

  // The full path, exactly as last assigned; never the shortened display.
  QString Caption() const;
  // Stores the full path and shortens it to the current width. Only this
  // fits the display to the label: resizing alone leaves the text as it is.
  void SetCaption(const QString& value);

 private:
  bool Fits(const QString& text) const;

  QString fullText_;
};
