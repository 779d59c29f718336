// The link label: its look, the colour that follows the pointer, the link it
// opens for each kind and the refused mail subject.
#include <sys/stat.h>

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RUrllabel.h"
#include "scratch_folder.h"

namespace {

// The label's default colours, at rest and under the pointer. Tests also use the blue as the
// colour a detecting label returns to.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// Recorders take the place of the link opener and the message display, so a click starts no
// desktop program and a refusal can be read from a list. The lambdas keep a pointer to the
// fixture, which owns the label and so outlives its use of them.
class LinkLabelTest : public ::testing::Test {
 protected:
  LinkLabelTest() {
    label.setText(QStringLiteral("bağlantı"));
    label.OpenLink = [this](const QString& link) { opened.push_back(link); };
    label.ShowMessage = [this](const QString& text) { messages.push_back(text); };
  }

  // The event is delivered directly and handled before sendEvent returns, so the result can be
  // checked at once. No real pointer is involved and the label need not be showing.
  void PointerEnters() {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&label, &enter);
  }

  void PointerLeaves() {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
  }

  // Unlike the enter and leave events, the click is aimed at a point, so the label is shown first
  // to have its place and size.
  void ClickWithMouse() {
    label.show();
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  }

  TRUrllabel label;
  std::vector<QString> opened;
  std::vector<QString> messages;
};

// The fixture has set just the text and the two recorders, so these values are the label's own
// defaults.
TEST_F(LinkLabelTest, LooksLikeALinkAfterConstruction) {
  EXPECT_EQ(label.FontColor(), kBlue);
  EXPECT_TRUE(label.font().underline());
  EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(label.DetectMouse());
  EXPECT_EQ(label.ActiveColor(), kRed);
  EXPECT_EQ(label.UrlType(), TUrlType::Http);
  EXPECT_TRUE(label.URL().isEmpty());
  EXPECT_TRUE(label.CustomUrlType().isEmpty());
  EXPECT_TRUE(label.MailSubject().isEmpty());
}

// The colour afterwards is a field of its own because leaving does not restore the earlier one. A
// detecting label that starts dark green turns red under the pointer and then blue, not dark
// green.
struct PointerCase {
  const char* name;
  bool detectMouse;
  QColor activeColor;
  QColor colourBefore;  // set as the font colour before the pointer comes
  QColor colourInside;
  QColor colourAfter;
};

void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.name; }

class LinkLabelPointerTest : public LinkLabelTest,
                             public ::testing::WithParamInterface<PointerCase> {};

TEST_P(LinkLabelPointerTest, FollowsThePointerAndRaisesBothHandlers) {
  const PointerCase& c = GetParam();
  label.SetDetectMouse(c.detectMouse);
  label.SetActiveColor(c.activeColor);
  label.SetFontColor(c.colourBefore);
  std::vector<QColor> seenOnEnter;
  std::vector<QColor> seenOnLeave;
  // The colour is noted at the moment of the call, which is what lets the test tell whether a
  // handler ran before or after the change.
  label.SetOnMouseEnter([&](TRUrllabel* sender) {
    EXPECT_EQ(sender, &label);
    seenOnEnter.push_back(sender->FontColor());
  });
  label.SetOnMouseLeave([&](TRUrllabel* sender) {
    EXPECT_EQ(sender, &label);
    seenOnLeave.push_back(sender->FontColor());
  });

  PointerEnters();
  EXPECT_EQ(label.FontColor(), c.colourInside);
  PointerLeaves();
  EXPECT_EQ(label.FontColor(), c.colourAfter);

  // The handlers come after the colour has changed.
  EXPECT_EQ(seenOnEnter, std::vector<QColor>{c.colourInside});
  // Comparing whole lists also proves that each handler ran exactly once.
  EXPECT_EQ(seenOnLeave, std::vector<QColor>{c.colourAfter});
}

// With detection off the colour stays as it was, yet both handlers are still expected to run;
// detection governs the colour, not the notification.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkLabelPointerTest,
    ::testing::Values(PointerCase{"Default", true, kRed, kBlue, kRed, kBlue},
                      PointerCase{"OtherColourBefore", true, kRed, Qt::darkGreen, kRed, kBlue},
                      PointerCase{"OwnActiveColour", true, Qt::magenta, kBlue, Qt::magenta, kBlue},
                      PointerCase{"NotDetecting", false, kRed, kBlue, kBlue, kBlue},
                      PointerCase{"NotDetectingOtherColour", false, kRed, Qt::darkGreen,
                                  Qt::darkGreen, Qt::darkGreen}),
    [](const ::testing::TestParamInfo<PointerCase>& info) { return info.param.name; });

// No handler is set here, so the label has to cope with empty ones and still change its colour
// back.
TEST_F(LinkLabelTest, HandlersAreOptional) {
  PointerEnters();
  PointerLeaves();
  EXPECT_EQ(label.FontColor(), kBlue);
}

// The first fields are what the label is given, and link is the exact text the opener must
// receive. The custom prefix is set for all types, so a case can show that another type ignores
// it.
struct LinkCase {
  const char* name;
  TUrlType urlType;
  const char* url;
  const char* customUrlType;
  const char* mailSubject;  // set after the type
  const char* link;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkLabelLinkTest : public LinkLabelTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkLabelLinkTest, ClickOpensTheJoinedLink) {
  const LinkCase& c = GetParam();
  // The type has to be set before the subject, which a label of another type refuses.
  label.SetUrlType(c.urlType);
  label.SetURL(QString::fromUtf8(c.url));
  label.SetCustomUrlType(QString::fromUtf8(c.customUrlType));
  // Setting a subject on another type would raise a message, and the check for no messages below
  // would fail.
  if (c.urlType == TUrlType::Mail) label.SetMailSubject(QString::fromUtf8(c.mailSubject));

  ClickWithMouse();

  // Demands exactly one opening with exactly this text, so a doubled click or a changed character
  // fails.
  EXPECT_EQ(opened, std::vector<QString>{QString::fromUtf8(c.link)});
  EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkLabelLinkTest,
    ::testing::Values(LinkCase{"Http", TUrlType::Http, "www.zelvora.example", "", "",
                               "http://www.zelvora.example"},
                      LinkCase{"HttpNotEscaped", TUrlType::Http, "www.zelvora.example/a b%zz?ş=1",
                               "", "", "http://www.zelvora.example/a b%zz?ş=1"},
                      LinkCase{"MailWithEmptySubject", TUrlType::Mail, "bilgi@zelvora.example", "",
                               "", "mailto:bilgi@zelvora.example?Subject="},
                      LinkCase{"MailWithSubject", TUrlType::Mail, "bilgi@zelvora.example", "",
                               "Öneri & görüş",
                               "mailto:bilgi@zelvora.example?Subject=Öneri & görüş"},
                      LinkCase{"Ftp", TUrlType::Ftp, "ftp.zelvora.example/pub", "", "",
                               "ftp://ftp.zelvora.example/pub"},
                      LinkCase{"Custom", TUrlType::Custom, "//zelvora.example/kaynak", "file:", "",
                               "file://zelvora.example/kaynak"},
                      LinkCase{"CustomWithBlankAndPercent", TUrlType::Custom,
                               "//zelvora.example/a b%zz", "file:", "",
                               "file://zelvora.example/a b%zz"},
                      LinkCase{"CustomWithoutPrefix", TUrlType::Custom, "news.zelvora.example", "",
                               "", "news.zelvora.example"},
                      LinkCase{"CustomPrefixIgnoredByHttp", TUrlType::Http, "zelvora.example",
                               "gopher://", "", "http://zelvora.example"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST_F(LinkLabelTest, OnlyALeftClickOnTheLabelOpensTheLink) {
  label.SetURL(QStringLiteral("zelvora.example"));
  label.show();
  QTest::mouseClick(&label, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
  // Press and release are sent separately so that the button comes up 20 pixels beyond the label's
  // right and bottom edges, as when a user drags away to cancel.
  QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier,
                      QPoint(label.width() + 20, label.height() + 20));
  EXPECT_TRUE(opened.empty());
  // The same label then opens its link on a plain left click, so the empty list above cannot be
  // due to a label that never reacts.
  QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(opened.size(), 1u);
}

// The message list grows through the whole test: one refusal as the default Http label, a second
// as Ftp, and still two after Mail has accepted the subject.
TEST_F(LinkLabelTest, SubjectIsRefusedUntilTheLabelIsAMailLabel) {
  label.SetMailSubject(QStringLiteral("Konu"));
  EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Must be only on MAIL type")});
  EXPECT_TRUE(label.MailSubject().isEmpty());

  label.SetUrlType(TUrlType::Ftp);
  label.SetMailSubject(QStringLiteral("Konu"));
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_TRUE(label.MailSubject().isEmpty());

  label.SetUrlType(TUrlType::Mail);
  label.SetMailSubject(QStringLiteral("Konu"));
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(label.MailSubject(), QStringLiteral("Konu"));

  // A refused subject leaves the stored one alone.
  label.SetUrlType(TUrlType::Http);
  label.SetMailSubject(QStringLiteral("Başka"));
  // The subject set under Mail survives both the change of type and the refused call.
  EXPECT_EQ(label.MailSubject(), QStringLiteral("Konu"));
}

// The default opener hands the link to xdg-open as it stands; here xdg-open
// is a script that writes down what it was given, not the desktop's opener.
TEST(LinkLabelDesktopTest, DefaultOpenerHandsTheLinkOverUnescaped) {
  // The folder goes to the front of PATH, so a lookup of xdg-open finds the script here before an
  // installed one.
  ScratchFolder bin;
  const std::string opened = bin / "opened";
  // Writes one line per argument and appends. A link split at its blank would therefore show up as
  // two lines, and the second call keeps the line of the first.
  WriteFileBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + opened + "\"\n");
  // Without the execute permission the search through PATH would not run the script.
  ASSERT_EQ(::chmod((bin / "xdg-open").c_str(), 0755), 0);
  // Created empty so that the waits below have a file to read before the script has run.
  WriteFileBytes(opened, "");
  // Copied into a string before PATH changes, because setenv may invalidate the pointer from
  // getenv; an unset PATH becomes an empty text.
  const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);

  // These labels keep their own opener, unlike the one in the fixture. Click is called directly,
  // so they need not be shown.
  TRUrllabel mail;
  mail.SetUrlType(TUrlType::Mail);
  mail.SetURL(QStringLiteral("bilgi@zelvora.example"));
  mail.Click();
  // The script runs as a separate process, so its output comes later. Waiting for the first link
  // before the second click also fixes the order of the two lines.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !ReadFileBytes(opened).empty(); }, 5000));
  TRUrllabel custom;
  custom.SetUrlType(TUrlType::Custom);
  custom.SetCustomUrlType(QStringLiteral("file:"));
  custom.SetURL(QString::fromUtf8("//zelvora.example/a b%20c%zz/ş"));
  custom.Click();
  const std::string expected =
      "mailto:bilgi@zelvora.example?Subject=\nfile://zelvora.example/a b%20c%zz/ş\n";
  // Waits for the full text instead of any change, since the file may be read before the second
  // line is there.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ReadFileBytes(opened) == expected; }, 5000))
      << ReadFileBytes(opened);
  // PATH belongs to the whole process, so it is put back for the tests that follow.
  setenv("PATH", oldPath.c_str(), 1);
}

}  // namespace
