#include "comment_file.h"

#include <fstream>

#include "file_system.h"

namespace {

// A folder opens like a file here and reads as nothing; a link is followed
// only to what is no folder (a file, or a pipe such as /dev/stdin).
bool IsReadable(const std::string& path) {
  switch (platform::ClassifyPath(path)) {
    case platform::PathKind::File:
      return true;
    case platform::PathKind::Link:
      return platform::ClassifyPath(path + platform::PathSeparator()) != platform::PathKind::Folder;
    default:
      return false;
  }
}

}  // namespace

CommentFile ReadCommentFile(const std::string& path, std::string& contents) {
  if (!IsReadable(path)) return CommentFile::Unreadable;
  std::ifstream file(path, std::ios::binary);
  if (!file) return CommentFile::Unreadable;
  contents.resize(kLongestCommentFile + 1);
  file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (file.bad()) return CommentFile::Unreadable;
  contents.resize(static_cast<std::size_t>(file.gcount()));
  return contents.size() > kLongestCommentFile ? CommentFile::TooLong : CommentFile::Read;
}
