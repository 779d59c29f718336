/*
 * Creates GDI fonts on demand and keeps them in a map that owns the handles, so callers share them
 * and must not delete them.
 */
#include "window_fonts.h"

#include <map>
#include <string>
#include <tuple>

#include "owned_handles.h"

namespace {

using FontKey = std::tuple<std::string, int, bool, bool>;

std::map<FontKey, GdiObject<HFONT>>& MadeFonts() {
  static std::map<FontKey, GdiObject<HFONT>> fonts;
  return fonts;
}

}  // namespace

HFONT FontFor(const FontLook& look) {
  // The face is copied into a std::string, so equal names match by their text, not by pointer.
  const FontKey key{look.face, look.pixelHeight, look.bold, look.underline};
  auto& fonts = MadeFonts();
  const auto made = fonts.find(key);
  if (made != fonts.end()) return made->second.get();
  const HFONT font =
      CreateFontA(-look.pixelHeight, 0, 0, 0, look.bold ? FW_BOLD : FW_NORMAL, FALSE,
                  look.underline, FALSE, TURKISH_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, look.face);
  fonts.emplace(key, GdiObject<HFONT>(font));
  return font;
}

HFONT WindowFont() { return FontFor(FontLook{}); }
