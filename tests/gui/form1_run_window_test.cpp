// The main window as the run sees it through its port.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <string>
#include <vector>

#include "Pathlab.h"
#include "form1_run_window.h"
#include "main_window_fixture.h"
#include "report_texts.h"

namespace {

// Drives the main window through Form1RunWindow and checks what the widgets then show, or types
// into the widgets and checks what the port returns. Text crosses the port as UTF-8 in
// std::string; line breaks in the comment box come out as CR LF, while the Report's own text is
// compared with LF. Appended lines add up, so the Report is cleared before a new case.
struct BoxCase {
  const char* typed;  // as the user types it, Enter as \n
  std::string read;
};

class CommentBoxTextTest : public MainWindowTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(CommentBoxTextTest, LinesAreSeparatedByCrLfAndNothingIsTrimmed) {
  form.Memo1->setFocus();
  for (const char* c = GetParam().typed; *c != '\0'; ++c) {
    if (*c == '\n') {
      QTest::keyClick(form.Memo1, Qt::Key_Return);
    } else {
      const char* end = c;
      while (*end != '\0' && *end != '\n') ++end;
      TypeInto(form.Memo1, QString::fromUtf8(c, end - c));
      // Leaves c on the last typed character, so the loop's ++c lands on the Enter or on the
      // closing zero. For "bir", Enter, "iki" the first stretch ends at 3 and c becomes 2.
      c = end - 1;
    }
  }
  Form1RunWindow port(form);
  EXPECT_EQ(port.CommentBoxText(), GetParam().read);
}

// The literal with the no-break space is split because b is a hex digit and would be read as part
// of the \xA0 escape.
INSTANTIATE_TEST_SUITE_P(Typed, CommentBoxTextTest,
                         ::testing::Values(BoxCase{"", ""}, BoxCase{"tek satır", "tek satır"},
                                           BoxCase{"bir\niki", "bir\r\niki"},
                                           BoxCase{" boşluk \n\n", " boşluk \r\n\r\n"},
                                           BoxCase{"a\xC2\xA0"
                                                   "b",
                                                   "a\xC2\xA0"
                                                   "b"}));  // a no-break space stays

TEST_F(MainWindowTest, ThePortDrivesTheFourRunControlsTheCaptionLabelAndReport) {
  Form1RunWindow port(form);
  port.SetRunControlsEnabled(false);
  EXPECT_FALSE(form.Memo1->isEnabled());
  EXPECT_FALSE(form.SpeedButton1->isEnabled());
  EXPECT_FALSE(form.Button1->isEnabled());
  EXPECT_FALSE(form.Button3->isEnabled());
  // Button2 is not among the run controls and stays enabled while the other four are off.
  EXPECT_TRUE(form.Button2->isEnabled());
  port.SetRunControlsEnabled(true);
  EXPECT_TRUE(form.Memo1->isEnabled() && form.SpeedButton1->isEnabled() &&
              form.Button1->isEnabled() && form.Button3->isEnabled());

  port.SetStartButtonCaption("Dur");
  EXPECT_EQ(form.Button4->text(), "Dur");
  EXPECT_EQ(port.StartButtonCaption(), "Dur");

  port.SetPathCaption("/home/kullanıcı/Arşiv/çok/uzun/bir/yol/ki/etikete/sığmaz/proje.zip");
  EXPECT_EQ(port.PathCaption(),
            "/home/kullanıcı/Arşiv/çok/uzun/bir/yol/ki/etikete/sığmaz/proje.zip");

  port.AppendReportLine("birinci");
  port.AppendReportLine("");
  port.AppendReportLine("İşlem");
  EXPECT_EQ(form.Memo2->toPlainText(), QString::fromUtf8("birinci\n\nİşlem"));
  port.ClearReport();
  EXPECT_TRUE(form.Memo2->toPlainText().isEmpty());
}

// The Report of a clean run begins with an empty line; an emptied Report
// starts afresh.
TEST_F(MainWindowTest, EveryAppendedLineIsALineOfTheReportEmptyOnesFirstOfAll) {
  struct Case {
    std::vector<std::string> lines;
    std::string text;
  };
  const Case cases[] = {
      {{"", report_text::kFiles + "0"}, "\n" + report_text::kFiles + "0"},
      {{"", ""}, "\n"},
      {{"", "", "son"}, "\n\nson"},
      {{"ilk", "", "son"}, "ilk\n\nson"},
  };
  Form1RunWindow port(form);
  for (const Case& c : cases) {
    port.ClearReport();
    for (const std::string& line : c.lines) port.AppendReportLine(line);
    EXPECT_EQ(form.Memo2->toPlainText(), QString::fromStdString(c.text)) << c.text;
    // An empty document already has one block, so the first line must fill it, not add to it: two
    // empty lines give 2 blocks and a text of one line break.
    EXPECT_EQ(form.Memo2->document()->blockCount(), int(c.lines.size())) << c.text;
  }
}

}  // namespace
