// Native byte strings of the core (UTF-8 on Linux, the ANSI code page on
// Windows) to and from the text of the widgets.
#pragma once

#include <QString>

#include <string>

inline QString FromNative(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToNative(const QString& text) { return text.toLocal8Bit().toStdString(); }
