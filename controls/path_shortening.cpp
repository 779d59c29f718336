#include "path_shortening.h"

namespace {

QString MarkerFor(QChar separator) { return QString(separator) + QStringLiteral("..."); }

}  // namespace

PathShape ShapeOf(const QString& path) {
  const QChar backslash(u'\\');
  if (path.startsWith(QStringLiteral("\\\\"))) {
    const int afterServer = path.indexOf(backslash, 2);
    const int afterShare = afterServer < 0 ? -1 : path.indexOf(backslash, afterServer + 1);
    return {afterShare < 0 ? int(path.size()) : afterShare, backslash};
  }
  if (path.startsWith(u'/')) return {0, QChar(u'/')};
  if (path.startsWith(backslash)) return {0, backslash};
  return {2, backslash};
}

// The working text always carries the marker at its end, so that it holds the
// same characters as the candidate it stands for and measures as wide.
QString ShortenedPath(const QString& path, const TextFits& fits) {
  if (fits(path)) return path;

  const PathShape shape = ShapeOf(path);
  const int kept = shape.keptLength;
  const QChar separator = shape.separator;
  const QString marker = MarkerFor(separator);

  QString working = path + marker;
  while (!fits(working)) {
    const int first = working.indexOf(separator, kept);
    if (first < 0) return path;
    working.remove(first, 1);

    const int next = working.indexOf(separator, kept);
    if (next >= 0 && next == working.size() - marker.size()) {
      // Only the last component is left in front of the trailing marker.
      working.insert(kept, separator);
      working.insert(kept, marker);
      return working;
    }
    if (next > first) working.remove(first, next - first);
  }
  working.chop(marker.size());
  working.insert(kept, marker);
  return working;
}
