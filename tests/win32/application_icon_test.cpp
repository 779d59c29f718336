// The icon and the version that zelvora.exe and zelvora-cli.exe carry, read
// by the system's own loaders from the built programs: every size of the
// icon against the drawing, the windows' icon, the version's texts.
#include <windows.h>

#include <algorithm>
#include <string>

#include "application_icon.xpm"
#include "application_icon_id.h"
#include "bitmap_pixels.h"
#include "window_fixture.h"
#include "xpm_image.h"

namespace {

int Channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// The pixels of an icon's colour bitmap, alpha included.
PixelImage PixelsOf(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  PixelImage image = PixelsOfBitmap(info.hbmColor);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return image;
}

// Each pixel is the drawn pixel under its centre: whole squares of the
// drawing's pixels where the size is a multiple of it.
void ExpectDrawnPixelUnderEachCentre(const PixelImage& icon, const PixelImage& drawing) {
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const std::uint32_t drawn = drawing.At((2 * x + 1) * drawing.width / (2 * icon.width),
                                             (2 * y + 1) * drawing.height / (2 * icon.height));
      const std::uint32_t shown = icon.At(x, y);
      if (drawn >> 24 == 0) {
        ASSERT_EQ(shown >> 24, 0u) << x << "," << y;
      } else {
        ASSERT_EQ(shown, drawn) << x << "," << y;
      }
    }
  }
}

// Each pixel of a smaller icon lies between the darkest and the lightest of
// the drawn pixels it stands for, in its alpha and in each colour of those
// drawn.
void ExpectEachPixelWithinItsBlock(const PixelImage& icon, const PixelImage& drawing) {
  const int step = drawing.width / icon.width;
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const std::uint32_t shown = icon.At(x, y);
      for (int shift : {24, 16, 8, 0}) {
        int lowest = 255, highest = 0;
        for (int dy = 0; dy < step; ++dy) {
          for (int dx = 0; dx < step; ++dx) {
            const std::uint32_t drawn = drawing.At(x * step + dx, y * step + dy);
            if (shift != 24 && drawn >> 24 == 0) continue;
            lowest = std::min(lowest, Channel(drawn, shift));
            highest = std::max(highest, Channel(drawn, shift));
          }
        }
        if (shift != 24 && shown >> 24 == 0) continue;
        ASSERT_GE(Channel(shown, shift), lowest) << x << "," << y << " bits " << shift;
        ASSERT_LE(Channel(shown, shift), highest) << x << "," << y << " bits " << shift;
      }
    }
  }
}

// zelvora.exe as a file of resources, not started: its icon at every size.
class ProgramResources : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = LoadLibraryExA(ZELVORA_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program_, nullptr) << ZELVORA_PROGRAM;
  }
  void TearDown() override {
    if (program_ != nullptr) FreeLibrary(program_);
  }
  HMODULE program_ = nullptr;
};

class ProgramIcon : public ProgramResources, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramIcon, ShowsTheDrawingAtItsSize) {
  const int size = GetParam();
  const HICON icon = static_cast<HICON>(LoadImageA(program_, MAKEINTRESOURCEA(APPLICATION_ICON),
                                                   IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  const PixelImage shown = PixelsOf(icon);
  DestroyIcon(icon);
  ASSERT_EQ(shown.width, size);
  ASSERT_EQ(shown.height, size);
  ASSERT_EQ(shown.pixels.size(), static_cast<size_t>(size) * size);
  const PixelImage drawing = ReadXpm(application_icon_xpm);
  if (size < drawing.width) {
    ExpectEachPixelWithinItsBlock(shown, drawing);
  } else {
    ExpectDrawnPixelUnderEachCentre(shown, drawing);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramIcon, ::testing::Values(16, 32, 48, 64, 256));

// zelvora.exe and zelvora-cli.exe: the program's file and its name.
struct Program {
  const char* path;
  const wchar_t* fileName;
};

const Program kPrograms[] = {{ZELVORA_PROGRAM, L"zelvora.exe"},
                             {ZELVORA_CLI_PROGRAM, L"zelvora-cli.exe"}};

std::string NameOf(const ::testing::TestParamInfo<Program>& info) {
  return info.index == 0 ? "zelvora" : "zelvora_cli";
}

class ProgramFile : public ::testing::TestWithParam<Program> {};

TEST_P(ProgramFile, ShowsTheApplicationIconFirst) {
  // What Explorer and the shortcuts show: the file's icon number 0.
  const char* path = GetParam().path;
  HICON large = nullptr;
  ASSERT_EQ(ExtractIconExA(path, -1, nullptr, nullptr, 0), 1u);
  ASSERT_EQ(ExtractIconExA(path, 0, &large, nullptr, 1), 1u);
  const PixelImage shown = PixelsOf(large);
  DestroyIcon(large);
  const PixelImage drawing = ReadXpm(application_icon_xpm);
  ASSERT_EQ(shown.width, GetSystemMetrics(SM_CXICON));
  ExpectDrawnPixelUnderEachCentre(shown, drawing);
}

std::wstring VersionText(const std::vector<char>& version, const std::wstring& name) {
  void* text = nullptr;
  UINT length = 0;
  const std::wstring path = L"\\StringFileInfo\\041F04E6\\" + name;
  if (!VerQueryValueW(version.data(), path.c_str(), &text, &length) || length == 0) return L"";
  return std::wstring(static_cast<const wchar_t*>(text), length - 1);
}

TEST_P(ProgramFile, NamesTheProgramInTurkishWithItsVersion) {
  const char* path = GetParam().path;
  const DWORD size = GetFileVersionInfoSizeA(path, nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> version(size);
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, version.data()));

  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  const WORD* language = static_cast<const WORD*>(value);
  EXPECT_EQ(language[0], 0x041F);
  EXPECT_EQ(language[1], 1254);

  ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", &value, &length));
  const VS_FIXEDFILEINFO& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed.dwFileVersionMS, MAKELONG(ZELVORA_VERSION_MINOR, ZELVORA_VERSION_MAJOR));
  EXPECT_EQ(fixed.dwFileVersionLS, MAKELONG(0, ZELVORA_VERSION_PATCH));
  EXPECT_EQ(fixed.dwProductVersionMS, fixed.dwFileVersionMS);
  EXPECT_EQ(fixed.dwFileType, static_cast<DWORD>(VFT_APP));

  const struct {
    const wchar_t* name;
    std::wstring text;
  } rows[] = {
      {L"ProductName", L"Zelvora"},
      {L"FileDescription", L"Bir klasör ağacındaki her ZIP arşivine aynı yorumu yazar"},
      {L"FileVersion", L"" ZELVORA_VERSION},
      {L"ProductVersion", L"" ZELVORA_VERSION},
      {L"OriginalFilename", GetParam().fileName},
      {L"LegalCopyright", L"© 2026 The Zelvora developers"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name, row.name + wcslen(row.name)));
    EXPECT_TRUE(VersionText(version, row.name) == row.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramFile, ::testing::ValuesIn(kPrograms), NameOf);

TEST_F(WindowTest, TheWindowsShowTheApplicationIcon) {
  const PixelImage drawing = ReadXpm(application_icon_xpm);
  for (const auto& [slot, metric] :
       {std::pair{GCLP_HICON, SM_CXICON}, std::pair{GCLP_HICONSM, SM_CXSMICON}}) {
    SCOPED_TRACE(slot);
    const HICON icon = reinterpret_cast<HICON>(GetClassLongPtrA(form1->Handle(), slot));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(PixelsOf(icon).width, GetSystemMetrics(metric));
  }
  const HICON big = reinterpret_cast<HICON>(GetClassLongPtrA(form1->Handle(), GCLP_HICON));
  ExpectDrawnPixelUnderEachCentre(PixelsOf(big), drawing);
}

// Help, with its fixed dialog frame, and About, without a system menu, show
// no icon in their captions: their windows have none, by class or their own.
TEST_F(WindowTest, OnlyTheMainWindowHasAnIcon) {
  const std::pair<HWND, bool> windows[] = {
      {form1->Handle(), true}, {form3->Handle(), false}, {form4->Handle(), false}};
  for (const auto& [window, hasIcon] : windows) {
    SCOPED_TRACE(hasIcon ? "main window" : (window == form3->Handle() ? "About" : "Help"));
    const bool icon = GetClassLongPtrA(window, GCLP_HICON) != 0 ||
                      GetClassLongPtrA(window, GCLP_HICONSM) != 0 ||
                      SendMessageA(window, WM_GETICON, ICON_BIG, 0) != 0 ||
                      SendMessageA(window, WM_GETICON, ICON_SMALL, 0) != 0;
    EXPECT_EQ(icon, hasIcon);
  }
}

}  // namespace
