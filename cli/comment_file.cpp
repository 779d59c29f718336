#include "comment_file.h"

#include <cerrno>
#include <cstdio>

#include "console.h"
#include "file_system.h"

namespace {

// A folder opens like a file here and reads as nothing; a link is followed
// only to what is no folder (a file, or a pipe such as /dev/stdin).
bool IsFolder(const std::string& path) {
  switch (platform::ClassifyPath(path)) {
    case platform::PathKind::Folder:
      return true;
    case platform::PathKind::Link:
      return platform::ClassifyPath(path + platform::PathSeparator()) == platform::PathKind::Folder;
    default:
      return false;
  }
}

CommentFile ReadToEnd(std::FILE* file, std::string& contents, int& error) {
  contents.resize(kLongestCommentFile + 1);
  std::size_t got = 0;
  while (got < contents.size()) {
    errno = 0;
    const std::size_t n = std::fread(contents.data() + got, 1, contents.size() - got, file);
    got += n;
    if (n == 0) break;
  }
  error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
  if (error != 0) return CommentFile::Unreadable;
  contents.resize(got);
  return contents.size() > kLongestCommentFile ? CommentFile::TooLong : CommentFile::Read;
}

}  // namespace

CommentFile ReadCommentFile(const std::string& path, std::string& contents, int& error) {
  error = EISDIR;
  if (IsFolder(path)) return CommentFile::Unreadable;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  error = errno;
  if (file == nullptr) return CommentFile::Unreadable;
  const CommentFile read = ReadToEnd(file, contents, error);
  std::fclose(file);
  return read;
}

CommentFile ReadStandardInput(std::string& contents, int& error) {
  return ReadToEnd(console::StandardInput(), contents, error);
}
