#include "form1_run_window.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include "Pathlab.h"
#include "Unit1.h"
#include "native_text.h"

namespace {

// The memo's text with its line breaks as CR LF. The raw text keeps a
// no-break space, which the plain text would turn into a blank.
QString WithCrLf(const QTextDocument& document) {
  QString text = document.toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  return text;
}

}  // namespace

std::string Form1RunWindow::StartButtonCaption() const { return ToNative(form_.Button4->text()); }

void Form1RunWindow::SetStartButtonCaption(const std::string& caption) {
  form_.Button4->setText(FromNative(caption));
}

void Form1RunWindow::SetRunControlsEnabled(bool enabled) {
  form_.Memo1->setEnabled(enabled);
  form_.SpeedButton1->setEnabled(enabled);
  form_.Button1->setEnabled(enabled);
  form_.Button3->setEnabled(enabled);
}

std::string Form1RunWindow::CommentBoxText() const {
  return ToNative(WithCrLf(*form_.Memo1->document()));
}

std::string Form1RunWindow::PathCaption() const { return ToNative(form_.PathLabel1->Caption()); }

void Form1RunWindow::SetPathCaption(const std::string& path) {
  form_.PathLabel1->SetCaption(FromNative(path));
}

void Form1RunWindow::ClearReport() {
  form_.Memo2->clear();
  reportLines_ = 0;
}

// An empty document takes an appended line as its first one, also an empty
// line, which leaves it as empty as before: the line after such a line goes
// into a block of its own here, so that the empty line stays.
void Form1RunWindow::AppendReportLine(const std::string& line) {
  QPlainTextEdit& report = *form_.Memo2;
  if (reportLines_ > 0 && report.document()->isEmpty()) {
    QTextCursor end(report.document());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText(FromNative(line));
  } else {
    report.appendPlainText(FromNative(line));
  }
  ++reportLines_;
}

void Form1RunWindow::ProcessPendingMessages() { QCoreApplication::processEvents(); }
