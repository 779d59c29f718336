/*
 * Gives tests disposable folders and helpers for paths and whole files. A ScratchFolder creates
 * its folder under a base fixed for the whole process, and its destructor deletes the tree passing
 * over errors, whereas the helpers that read and write files throw. Its operator/ sends the
 * relative path through NativePath before JoinPath puts it behind the folder.
 */
#include "scratch_folder.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "file_system.h"
#include "temp_names.h"

namespace fs = std::filesystem;

namespace {

// The counter separates calls within one process, the random number separates processes running at
// the same time.
std::string UniqueName() {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  return "zelvora-test-" + std::to_string(seed()) + "-" + std::to_string(++counter);
}

}  // namespace

ScratchFolder::ScratchFolder() {
  // Taken once: tests point the temporary folder into scratch folders that
  // are gone by the time the next one is made.
  static const fs::path base = fs::temp_directory_path();
  const fs::path folder = base / UniqueName();
  fs::create_directories(folder);
  path_ = folder.string();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // A test may leave folders without permissions; give them back first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so without the second test a link's target, perhaps outside this
    // tree, would have its permissions changed.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      // Must come before the increment, which opens this folder to descend into it.
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::string ScratchFolder::operator/(const std::string& relative) const {
  return JoinPath(path_, NativePath(relative));
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == platform::PathSeparator()) return folder + name;
  return folder + platform::PathSeparator() + name;
}

std::string NativePath(const std::string& slashPath) {
  std::string native = slashPath;
  for (char& c : native) {
    if (c == '/') c = platform::PathSeparator();
  }
  return native;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  // An empty file sets the fail bit on `bytes`, not on `file`, and comes back as an empty string.
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

void MakeFolders(const std::string& path) { fs::create_directories(path); }

bool PathExists(const std::string& path) {
  std::error_code ignored;
  // The link itself is looked at, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(path, ignored));
}

void UseTempFolder(const std::string& folder, std::optional<std::uint32_t> seed) {
  ChooseTempPlace(folder, seed);
}

std::vector<std::string> TempFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (IsTempName(name)) names.push_back(name);
  }
  return names;
}
