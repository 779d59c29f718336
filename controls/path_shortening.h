// ShortenedPath: the text a path label shows for a path too wide for it.
#pragma once

#include <QChar>
#include <QString>

#include <functional>

// Whether a text is narrow enough for the label that will show it.
using TextFits = std::function<bool(const QString&)>;

// What of a path stays in front of the marker, and the separator it uses.
struct PathShape {
  int keptLength = 0;  // characters kept in front of the marker
  QChar separator;
};

// A drive path (C:\...) keeps its drive, a UNC path its \\server\share, a
// rooted path (/... or \...) nothing; any other text keeps its first two
// characters, as if they were a drive.
PathShape ShapeOf(const QString& path);

// The path itself when it fits; otherwise the path with its leading folder
// names replaced by one marker (separator and "..."), as few as are needed.
// When even the last component does not fit it is shown between two markers,
// and a path without a separator after its kept part is shown whole.
QString ShortenedPath(const QString& path, const TextFits& fits);
