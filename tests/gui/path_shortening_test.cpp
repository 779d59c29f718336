// The shortening of a path for the path label, with widths counted in
// characters so that every candidate's fit is known exactly.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "path_shortening.h"

namespace {

TextFits AtMost(int characters) {
  return [characters](const QString& text) { return text.size() <= characters; };
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

struct ShorteningCase {
  const char* path;
  int width;  // in characters
  const char* shown;
};

class PathShorteningTest : public ::testing::TestWithParam<ShorteningCase> {};

TEST_P(PathShorteningTest, ShowsTheWidestCandidateThatFits) {
  const ShorteningCase& c = GetParam();
  EXPECT_EQ(ShortenedPath(U(c.path), AtMost(c.width)), U(c.shown));
}

// C:\Arşiv\2003\Yedek\proje.zip has 29 characters; its candidates 27, 22 and
// 16; the last resort 20.
INSTANTIATE_TEST_SUITE_P(
    DrivePaths, PathShorteningTest,
    ::testing::Values(
        ShorteningCase{"C:\\Arşiv\\2003\\Yedek\\proje.zip", 29,
                       "C:\\Arşiv\\2003\\Yedek\\proje.zip"},
        ShorteningCase{"C:\\Arşiv\\2003\\Yedek\\proje.zip", 28, "C:\\...\\2003\\Yedek\\proje.zip"},
        ShorteningCase{"C:\\Arşiv\\2003\\Yedek\\proje.zip", 27, "C:\\...\\2003\\Yedek\\proje.zip"},
        ShorteningCase{"C:\\Arşiv\\2003\\Yedek\\proje.zip", 26, "C:\\...\\Yedek\\proje.zip"},
        ShorteningCase{"C:\\Arşiv\\2003\\Yedek\\proje.zip", 22, "C:\\...\\Yedek\\proje.zip"},
        ShorteningCase{"C:\\Arşiv\\2003\\Yedek\\proje.zip", 21, "C:\\...\\proje.zip"},
        ShorteningCase{"C:\\Arşiv\\2003\\Yedek\\proje.zip", 16, "C:\\...\\proje.zip"},
        ShorteningCase{"C:\\Arşiv\\2003\\Yedek\\proje.zip", 15, "C:\\...\\proje.zip\\..."},
        ShorteningCase{"C:\\Arşiv\\2003\\Yedek\\proje.zip", 0, "C:\\...\\proje.zip\\..."},
        ShorteningCase{"C:\\Belgeler\\Arşiv\\2003", 22, "C:\\Belgeler\\Arşiv\\2003"},
        ShorteningCase{"C:\\Belgeler\\Arşiv\\2003", 21, "C:\\...\\Arşiv\\2003"},
        ShorteningCase{"C:\\Belgeler\\Arşiv\\2003", 16, "C:\\...\\2003"},
        ShorteningCase{"C:\\Belgeler\\Arşiv\\2003", 10, "C:\\...\\2003\\..."},
        ShorteningCase{"C:\\ÇokUzunBirKlasörAdı", 21, "C:\\...\\ÇokUzunBirKlasörAdı\\..."},
        ShorteningCase{"C:\\", 3, "C:\\"},
        ShorteningCase{"ÇokUzunBirDosyaAdı.zip", 5, "ÇokUzunBirDosyaAdı.zip"},
        ShorteningCase{"", 0, ""}));

// POSIX paths: "/" separates, "/..." marks, nothing is kept in front.
INSTANTIATE_TEST_SUITE_P(
    PosixPaths, PathShorteningTest,
    ::testing::Values(
        ShorteningCase{"/home/kullanici/Arşiv/2003/proje.zip", 36,
                       "/home/kullanici/Arşiv/2003/proje.zip"},
        ShorteningCase{"/home/kullanici/Arşiv/2003/proje.zip", 35,
                       "/.../kullanici/Arşiv/2003/proje.zip"},
        ShorteningCase{"/home/kullanici/Arşiv/2003/proje.zip", 30, "/.../Arşiv/2003/proje.zip"},
        ShorteningCase{"/home/kullanici/Arşiv/2003/proje.zip", 24, "/.../2003/proje.zip"},
        ShorteningCase{"/home/kullanici/Arşiv/2003/proje.zip", 18, "/.../proje.zip"},
        ShorteningCase{"/home/kullanici/Arşiv/2003/proje.zip", 13, "/.../proje.zip/..."},
        ShorteningCase{"/", 1, "/"},
        ShorteningCase{"/ÇokUzunBirKlasörAdı", 10, "/.../ÇokUzunBirKlasörAdı/..."}));

// UNC paths keep \\server\share in front of the marker.
INSTANTIATE_TEST_SUITE_P(
    UncPaths, PathShorteningTest,
    ::testing::Values(ShorteningCase{"\\\\sunucu\\paylaşım\\Arşiv\\2003\\proje.zip", 36,
                                     "\\\\sunucu\\paylaşım\\...\\2003\\proje.zip"},
                      ShorteningCase{"\\\\sunucu\\paylaşım\\Arşiv\\2003\\proje.zip", 31,
                                     "\\\\sunucu\\paylaşım\\...\\proje.zip"},
                      ShorteningCase{"\\\\sunucu\\paylaşım\\Arşiv\\2003\\proje.zip", 30,
                                     "\\\\sunucu\\paylaşım\\...\\proje.zip\\..."},
                      ShorteningCase{"\\\\sunucu\\paylaşım", 5, "\\\\sunucu\\paylaşım"}));

TEST(PathShortening, MeasuresTheCandidatesInOrderWithTheirTrailingMarker) {
  QStringList measured;
  const auto neverFits = [&measured](const QString& text) {
    measured << text;
    return false;
  };
  ShortenedPath(U("C:\\Arşiv\\2003\\Yedek\\proje.zip"), neverFits);
  EXPECT_EQ(measured, QStringList({U("C:\\Arşiv\\2003\\Yedek\\proje.zip"),
                                   U("C:\\Arşiv\\2003\\Yedek\\proje.zip\\..."),
                                   U("C:\\2003\\Yedek\\proje.zip\\..."),
                                   U("C:\\Yedek\\proje.zip\\..."), U("C:\\proje.zip\\...")}));
}

TEST(PathShortening, ShapeKeepsTheDriveTheShareOrNothing) {
  EXPECT_EQ(ShapeOf(U("C:\\a\\b")).keptLength, 2);
  EXPECT_EQ(ShapeOf(U("\\\\sunucu\\paylaşım\\a")).keptLength, 17);
  EXPECT_EQ(ShapeOf(U("/home/a")).keptLength, 0);
  EXPECT_EQ(ShapeOf(U("/home/a")).separator, QChar(u'/'));
  EXPECT_EQ(ShapeOf(U("\\a\\b")).keptLength, 0);
}

}  // namespace
