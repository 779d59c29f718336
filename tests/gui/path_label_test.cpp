// TPathLabel on a real widget, measured with the real font.
#include <QFontMetrics>
#include <QWidget>

#include <gtest/gtest.h>

#include "Pathlab.h"

namespace {

// Checks which form of a path TPathLabel shows at a given width. Widths are measured with the
// label's own font, so the tests do not depend on which font is installed. The label fits its text
// when SetCaption is called and not when it is resized, so a test sets the width first and then
// assigns; text() gives the shown form, Caption() the full path.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class PathLabelTest : public ::testing::Test {
 protected:
  PathLabelTest() : label(&owner) {}

  int WidthOf(const QString& text) const { return label.fontMetrics().horizontalAdvance(text); }

  // Declared before the label, so it is destroyed after it. In the reverse order the owner would
  // delete its child, which is a member and not on the heap.
  QWidget owner;
  TPathLabel label;
};

const char* const kArchive = "/home/kullanici/Arşiv/2003/proje.zip";

TEST_F(PathLabelTest, ExactlyAsWideFitsOnePixelWiderIsShortened) {
  const QString full = U(kArchive);
  label.resize(WidthOf(full), label.height());
  label.SetCaption(full);
  EXPECT_EQ(label.text(), full);

  label.resize(WidthOf(full) - 1, label.height());
  label.SetCaption(full);
  EXPECT_EQ(label.text(), U("/.../kullanici/Arşiv/2003/proje.zip"));
  EXPECT_EQ(label.Caption(), full);
}

TEST_F(PathLabelTest, EachCandidateIsShownWhenExactlyItFits) {
  for (const char* shown : {"/.../Arşiv/2003/proje.zip", "/.../2003/proje.zip", "/.../proje.zip"}) {
    label.resize(WidthOf(U(shown)), label.height());
    label.SetCaption(U(kArchive));
    EXPECT_EQ(label.text(), U(shown));
  }
  // One pixel less than the shortest candidate needs brings the last resort, although that is
  // wider still.
  label.resize(WidthOf(U("/.../proje.zip")) - 1, label.height());
  label.SetCaption(U(kArchive));
  EXPECT_EQ(label.text(), U("/.../proje.zip/..."));
  EXPECT_EQ(label.Caption(), U(kArchive));
}

TEST_F(PathLabelTest, OnlyANewAssignmentFitsTheTextToANewWidth) {
  const QString full = U(kArchive);
  label.resize(WidthOf(U("/.../proje.zip")), label.height());
  label.SetCaption(full);
  const QString narrow = label.text();

  label.resize(WidthOf(full), label.height());
  EXPECT_EQ(label.text(), narrow);
  label.SetCaption(full);
  EXPECT_EQ(label.text(), full);
}

TEST_F(PathLabelTest, TextsThatCannotBeShortenedAreShownWhole) {
  label.resize(10, label.height());
  label.SetCaption(U("ÇokUzunBirDosyaAdı.zip"));
  EXPECT_EQ(label.text(), U("ÇokUzunBirDosyaAdı.zip"));
  label.SetCaption(QString());
  EXPECT_EQ(label.text(), QString());
  EXPECT_EQ(label.Caption(), QString(""));
}

TEST_F(PathLabelTest, MarkupIsShownAsText) { EXPECT_EQ(label.textFormat(), Qt::PlainText); }

TEST(PathLabelConstruction, TakesTheHeightOfOneLineOfItsOwnersFont) {
  QWidget owner;
  QFont big = owner.font();
  // A size set explicitly on the owner shows that the height comes from its font.
  big.setPixelSize(30);
  owner.setFont(big);
  TPathLabel label(&owner);
  EXPECT_EQ(label.height(), QFontMetrics(big).height());
}

}  // namespace
