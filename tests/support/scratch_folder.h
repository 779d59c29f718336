// Scratch folders and whole-file helpers for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A fresh empty folder, removed with everything in it at the end of its scope.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  // path() joined with a relative path written with '/'.
  std::string operator/(const std::string& relative) const;

 private:
  std::string path_;
};

// Joins native path parts with the platform's separator.
std::string JoinPath(const std::string& folder, const std::string& name);
std::string NativePath(const std::string& slashPath);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
void MakeFolders(const std::string& path);
bool PathExists(const std::string& path);

// Makes the writer put its copies into `folder` (with its closing separator)
// instead of the system's temporary folder, so that a test sees only its own
// temporary files; with `seed`, the names are drawn from that seed instead of
// the clock. The environment stays as it is.
void UseTempFolder(const std::string& folder, std::optional<std::uint32_t> seed = std::nullopt);
// Names in a folder that have the writer's temporary-file pattern.
std::vector<std::string> TempFilesIn(const std::string& folder);
