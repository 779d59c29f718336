/*
 * Shortens a path by dropping leading folders until the caller's fits accepts it. ShapeOfText
 * decides what stays in front and which separator counts, and ShortenedText does the dropping.
 * Both are templates behind thin overloads for single-byte and UTF-16 text.
 */
#include "path_shortening.h"

#include <algorithm>

namespace forms {

namespace {

template <class Text>
Text MarkerFor(typename Text::value_type separator) {
  // Parentheses choose the count constructor; braces would make a text of two characters.
  Text marker(1, separator);
  marker.append(3, '.');
  return marker;
}

template <class Text>
bool StartsWith(const Text& text, const char* prefix) {
  for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
    if (i >= text.size() || text[i] != static_cast<typename Text::value_type>(prefix[i])) {
      return false;
    }
  }
  return true;
}

template <class Text>
PathShape<Text> ShapeOfText(const Text& path) {
  using Char = typename Text::value_type;
  const Char backslash = '\\';
  // Tested before the single backslash, which a UNC path matches too. In \\srv\pub\a the
  // separators are found at 5 and 9, so 9 characters are kept.
  if (StartsWith(path, "\\\\")) {
    const std::size_t afterServer = path.find(backslash, 2);
    const std::size_t afterShare =
        afterServer == Text::npos ? Text::npos : path.find(backslash, afterServer + 1);
    return {afterShare == Text::npos ? path.size() : afterShare, backslash};
  }
  if (StartsWith(path, "/")) return {0, Char('/')};
  if (StartsWith(path, "\\")) return {0, backslash};
  return {2, backslash};
}

// The working text always carries the marker at its end, so that it holds the
// same characters as the candidate it stands for and measures as wide.
template <class Text>
Text ShortenedText(const Text& path, const TextFits<Text>& fits) {
  if (fits(path)) return path;

  const PathShape<Text> shape = ShapeOfText(path);
  // A one-character path still gets a kept length of 2; unclamped, it would point into the marker.
  const std::size_t kept = std::min(shape.keptLength, path.size());
  const auto separator = shape.separator;
  const Text marker = MarkerFor<Text>(separator);

  Text working = path + marker;
  // With C:\aa\bb\c.txt the first pass cuts \aa, giving C:\bb\c.txt\... to measure; once that
  // fits, the marker moves forward: C:\...\bb\c.txt.
  while (!fits(working)) {
    const std::size_t first = working.find(separator, kept);
    if (first == Text::npos) return path;
    working.erase(first, 1);

    const std::size_t next = working.find(separator, kept);
    if (next != Text::npos && next == working.size() - marker.size()) {
      // Only the last component is left in front of the trailing marker.
      working.insert(kept, 1, separator);
      working.insert(kept, marker);
      return working;
    }
    // With doubled separators next equals first, and the one already erased is all that this pass
    // drops.
    if (next != Text::npos && next > first) working.erase(first, next - first);
  }
  working.erase(working.size() - marker.size());
  working.insert(kept, marker);
  return working;
}

}  // namespace

PathShape<std::string> ShapeOf(const std::string& path) { return ShapeOfText(path); }

PathShape<std::u16string> ShapeOf(const std::u16string& path) { return ShapeOfText(path); }

std::string ShortenedPath(const std::string& path, const TextFits<std::string>& fits) {
  return ShortenedText(path, fits);
}

std::u16string ShortenedPath(const std::u16string& path, const TextFits<std::u16string>& fits) {
  return ShortenedText(path, fits);
}

}  // namespace forms
