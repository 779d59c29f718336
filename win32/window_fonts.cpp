#include "window_fonts.h"

#include <map>
#include <string>
#include <tuple>

namespace {

using FontKey = std::tuple<std::string, int, bool, bool>;

std::map<FontKey, HFONT>& MadeFonts() {
  static std::map<FontKey, HFONT> fonts;
  return fonts;
}

}  // namespace

HFONT FontFor(const FontSpec& spec) {
  const FontKey key{spec.face, spec.pixelHeight, spec.bold, spec.underline};
  auto& fonts = MadeFonts();
  const auto made = fonts.find(key);
  if (made != fonts.end()) return made->second;
  const HFONT font =
      CreateFontA(-spec.pixelHeight, 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, FALSE,
                  spec.underline, FALSE, TURKISH_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, spec.face);
  fonts.emplace(key, font);
  return font;
}

HFONT WindowFont() { return FontFor(FontSpec{}); }
