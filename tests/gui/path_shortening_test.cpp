// The shortening of a path for the path label, with widths counted in
// characters so that every candidate's fit is known exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "path_shortening.h"

namespace {

using forms::ShapeOf;
using forms::ShortenedPath;

// Checks how ShortenedPath drops folders from the front of a path until the caller's test says
// that the text fits, for drive, POSIX and UNC paths and for UTF-16 and single-byte text. AtMost
// supplies such a test: it compares the text's size with a limit, which itself still fits, so no
// font is involved. The tables pair a path and a width with the text to show; the tests after them
// look at the texts handed to the fit test and at the part that ShapeOf keeps in front.
template <class Text>
forms::TextFits<Text> AtMost(std::size_t characters) {
  return [characters](const Text& text) { return text.size() <= characters; };
}

struct ShorteningCase {
  const char16_t* path;
  std::size_t width;  // in characters
  // May be longer than `width`: when no candidate fits, the last resort is shown all the same, as
  // with the drive path at width 15, which gives 20 characters.
  const char16_t* shown;
};

// Names the case by its path and width, so that each case keeps its name.
void PrintTo(const ShorteningCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::u16string(c.path)) << " in " << c.width;
}

class PathShorteningTest : public ::testing::TestWithParam<ShorteningCase> {};

// At width 26 the drive path of 29 characters and its candidate of 27 are too long, so the one of
// 22 is shown. A bare file name or a bare share has nothing to drop and comes back whole even at
// width 5.
TEST_P(PathShorteningTest, ShowsTheWidestCandidateThatFits) {
  const ShorteningCase& c = GetParam();
  EXPECT_EQ(ShortenedPath(std::u16string(c.path), AtMost<std::u16string>(c.width)),
            std::u16string(c.shown));
}

// C:\Arşiv\2003\Yedek\proje.zip has 29 characters; its candidates 27, 22 and
// 16; the last resort 20.
INSTANTIATE_TEST_SUITE_P(
    DrivePaths, PathShorteningTest,
    ::testing::Values(
        ShorteningCase{u"C:\\Arşiv\\2003\\Yedek\\proje.zip", 29,
                       u"C:\\Arşiv\\2003\\Yedek\\proje.zip"},
        ShorteningCase{u"C:\\Arşiv\\2003\\Yedek\\proje.zip", 28,
                       u"C:\\...\\2003\\Yedek\\proje.zip"},
        ShorteningCase{u"C:\\Arşiv\\2003\\Yedek\\proje.zip", 27,
                       u"C:\\...\\2003\\Yedek\\proje.zip"},
        ShorteningCase{u"C:\\Arşiv\\2003\\Yedek\\proje.zip", 26, u"C:\\...\\Yedek\\proje.zip"},
        ShorteningCase{u"C:\\Arşiv\\2003\\Yedek\\proje.zip", 22, u"C:\\...\\Yedek\\proje.zip"},
        ShorteningCase{u"C:\\Arşiv\\2003\\Yedek\\proje.zip", 21, u"C:\\...\\proje.zip"},
        ShorteningCase{u"C:\\Arşiv\\2003\\Yedek\\proje.zip", 16, u"C:\\...\\proje.zip"},
        ShorteningCase{u"C:\\Arşiv\\2003\\Yedek\\proje.zip", 15, u"C:\\...\\proje.zip\\..."},
        ShorteningCase{u"C:\\Arşiv\\2003\\Yedek\\proje.zip", 0, u"C:\\...\\proje.zip\\..."},
        ShorteningCase{u"C:\\Belgeler\\Arşiv\\2003", 22, u"C:\\Belgeler\\Arşiv\\2003"},
        ShorteningCase{u"C:\\Belgeler\\Arşiv\\2003", 21, u"C:\\...\\Arşiv\\2003"},
        ShorteningCase{u"C:\\Belgeler\\Arşiv\\2003", 16, u"C:\\...\\2003"},
        ShorteningCase{u"C:\\Belgeler\\Arşiv\\2003", 10, u"C:\\...\\2003\\..."},
        ShorteningCase{u"C:\\ÇokUzunBirKlasörAdı", 21, u"C:\\...\\ÇokUzunBirKlasörAdı\\..."},
        ShorteningCase{u"C:\\", 3, u"C:\\"},
        ShorteningCase{u"ÇokUzunBirDosyaAdı.zip", 5, u"ÇokUzunBirDosyaAdı.zip"},
        ShorteningCase{u"", 0, u""}));

// POSIX paths: "/" separates, "/..." marks, nothing is kept in front.
INSTANTIATE_TEST_SUITE_P(
    PosixPaths, PathShorteningTest,
    ::testing::Values(
        ShorteningCase{u"/home/kullanici/Arşiv/2003/proje.zip", 36,
                       u"/home/kullanici/Arşiv/2003/proje.zip"},
        ShorteningCase{u"/home/kullanici/Arşiv/2003/proje.zip", 35,
                       u"/.../kullanici/Arşiv/2003/proje.zip"},
        ShorteningCase{u"/home/kullanici/Arşiv/2003/proje.zip", 30, u"/.../Arşiv/2003/proje.zip"},
        ShorteningCase{u"/home/kullanici/Arşiv/2003/proje.zip", 24, u"/.../2003/proje.zip"},
        ShorteningCase{u"/home/kullanici/Arşiv/2003/proje.zip", 18, u"/.../proje.zip"},
        ShorteningCase{u"/home/kullanici/Arşiv/2003/proje.zip", 13, u"/.../proje.zip/..."},
        ShorteningCase{u"/", 1, u"/"},
        ShorteningCase{u"/ÇokUzunBirKlasörAdı", 10, u"/.../ÇokUzunBirKlasörAdı/..."}));

// UNC paths keep \\server\share in front of the marker.
INSTANTIATE_TEST_SUITE_P(
    UncPaths, PathShorteningTest,
    ::testing::Values(ShorteningCase{u"\\\\sunucu\\paylaşım\\Arşiv\\2003\\proje.zip", 36,
                                     u"\\\\sunucu\\paylaşım\\...\\2003\\proje.zip"},
                      ShorteningCase{u"\\\\sunucu\\paylaşım\\Arşiv\\2003\\proje.zip", 31,
                                     u"\\\\sunucu\\paylaşım\\...\\proje.zip"},
                      ShorteningCase{u"\\\\sunucu\\paylaşım\\Arşiv\\2003\\proje.zip", 30,
                                     u"\\\\sunucu\\paylaşım\\...\\proje.zip\\..."},
                      ShorteningCase{u"\\\\sunucu\\paylaşım", 5, u"\\\\sunucu\\paylaşım"}));

// The texts measured are not the texts shown: after the full path, each candidate is measured with
// the marker at its end and shown with it in the middle. Both have the same length, for example 27
// characters for "C:\2003\Yedek\proje.zip\..." and for "C:\...\2003\Yedek\proje.zip".
TEST(PathShortening, MeasuresTheCandidatesInOrderWithTheirTrailingMarker) {
  std::vector<std::u16string> measured;
  const auto neverFits = [&measured](const std::u16string& text) {
    measured.push_back(text);
    // Refusing every text drives the search through all its candidates, so the whole order is
    // recorded.
    return false;
  };
  ShortenedPath(std::u16string(u"C:\\Arşiv\\2003\\Yedek\\proje.zip"), neverFits);
  EXPECT_EQ(measured,
            (std::vector<std::u16string>{u"C:\\Arşiv\\2003\\Yedek\\proje.zip",
                                         u"C:\\Arşiv\\2003\\Yedek\\proje.zip\\...",
                                         u"C:\\2003\\Yedek\\proje.zip\\...",
                                         u"C:\\Yedek\\proje.zip\\...", u"C:\\proje.zip\\..."}));
}

// The kept length leaves out the separator that follows: "C:" gives 2, and "\\sunucu\paylaşım"
// gives 2 + 6 + 1 + 8 = 17. A single leading backslash is neither a drive nor a share, so nothing
// is kept.
TEST(PathShortening, ShapeKeepsTheDriveTheShareOrNothing) {
  EXPECT_EQ(ShapeOf(std::u16string(u"C:\\a\\b")).keptLength, 2u);
  EXPECT_EQ(ShapeOf(std::u16string(u"\\\\sunucu\\paylaşım\\a")).keptLength, 17u);
  EXPECT_EQ(ShapeOf(std::u16string(u"/home/a")).keptLength, 0u);
  EXPECT_EQ(ShapeOf(std::u16string(u"/home/a")).separator, u'/');
  EXPECT_EQ(ShapeOf(std::u16string(u"\\a\\b")).keptLength, 0u);
}

// Single-byte text, as the Windows build holds paths: every byte is one
// character, "ş" (0xFE) included.
TEST(PathShortening, SingleByteTextShortensTheSameWay) {
  // The escape ends after FE because "i" is not a hexadecimal digit. The path therefore has 29
  // bytes, and the widths below give the same results as in the table of drive paths.
  const std::string path = "C:\\Ar\xFEiv\\2003\\Yedek\\proje.zip";
  EXPECT_EQ(ShortenedPath(path, AtMost<std::string>(29)), path);
  EXPECT_EQ(ShortenedPath(path, AtMost<std::string>(27)), "C:\\...\\2003\\Yedek\\proje.zip");
  EXPECT_EQ(ShortenedPath(path, AtMost<std::string>(16)), "C:\\...\\proje.zip");
  EXPECT_EQ(ShortenedPath(path, AtMost<std::string>(15)), "C:\\...\\proje.zip\\...");
}

}  // namespace
