/*
 * Lets the base class paint the text, then covers the strip from the first cut line down with the
 * background colour.
 */
#include "whole_lines_memo.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

void WholeLinesMemo::paintEvent(QPaintEvent* event) {
  QPlainTextEdit::paintEvent(event);
  const int cut = FirstCutLineTop();
  const int height = viewport()->height();
  if (cut >= height) return;
  QPainter painter(viewport());
  painter.fillRect(0, cut, viewport()->width(), height - cut, palette().base());
}

// Walks the visible blocks line by line in viewport coordinates. With a height of 100 and 16-pixel
// lines from 0, the seventh spans 96 to 112, so 96 is returned.
int WholeLinesMemo::FirstCutLineTop() const {
  const int height = viewport()->height();
  const QPointF offset = contentOffset();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF box = blockBoundingGeometry(block).translated(offset);
    if (box.top() >= height) break;
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QRectF line = layout->lineAt(i).rect().translated(box.topLeft());
      if (line.bottom() > height) return static_cast<int>(line.top());
    }
  }
  return height;
}
