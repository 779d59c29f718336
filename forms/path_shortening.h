// ShortenedPath: the text a path label shows for a path too wide for it.
//
// Each front end measures with its own text metrics through `fits`. Text is
// counted in code units: single-byte text (Windows-1254) as std::string,
// UTF-16 as std::u16string.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace forms {

// What of a path stays in front of the marker, and the separator it uses.
template <class Text>
struct PathShape {
  std::size_t keptLength = 0;  // code units kept in front of the marker
  typename Text::value_type separator = '\\';
};

// Whether a text is narrow enough for the label that will show it.
template <class Text>
using TextFits = std::function<bool(const Text&)>;

// A drive path (C:\...) keeps its drive, a UNC path its \\server\share, a
// rooted path (/... or \...) nothing; any other text keeps its first two
// characters, as if they were a drive.
PathShape<std::string> ShapeOf(const std::string& path);
PathShape<std::u16string> ShapeOf(const std::u16string& path);

// The path itself when it fits; otherwise the path with its leading folder
// names replaced by one marker (separator and "..."), as few as are needed.
// When even the last component does not fit it is shown between two markers,
// and a path without a separator after its kept part is shown whole.
std::string ShortenedPath(const std::string& path, const TextFits<std::string>& fits);
std::u16string ShortenedPath(const std::u16string& path, const TextFits<std::u16string>& fits);

}  // namespace forms
