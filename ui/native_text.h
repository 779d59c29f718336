// Native byte strings of the core (UTF-8 on Linux, the ANSI code page on
// Windows) to and from the text of the widgets, through the core's border.
#pragma once

#include <QString>

#include <string>

#include "text_encoding.h"

inline QString FromNative(const std::string& text) {
  return QString::fromStdString(NativeToUtf8(text));
}

// "" for text with a character that has no native form (Linux has none).
inline std::string ToNative(const QString& text) {
  std::string native, missing;
  Utf8ToNative(text.toStdString(), native, missing);
  return native;
}
