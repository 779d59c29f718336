// Folder listings on POSIX: readdir, with links told apart from folders.
#include <dirent.h>

#include "file_layer_native.h"
#include "file_system_posix.h"

namespace platform {
namespace {

using posix::ErrnoCode;

struct DirectoryListing {
  DIR* dir = nullptr;  // none when the one entry of the path itself is listed
  std::string folder;  // with its closing '/'
};

std::uint32_t LinkAttributes(const std::string& path) {
  struct stat target;
  const bool isFolder = ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  return isFolder ? (kAttributeReparsePoint | kAttributeDirectory) : kAttributeReparsePoint;
}

std::uint32_t AttributesFromMode(mode_t mode, const std::string& path) {
  if (S_ISDIR(mode)) return kAttributeDirectory;
  if (S_ISLNK(mode)) return LinkAttributes(path);
  return 0;
}

std::uint32_t EntryAttributes(const DirectoryListing& listing, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR:
      return kAttributeDirectory;
    case DT_LNK:
      return LinkAttributes(listing.folder + entry.d_name);
    case DT_UNKNOWN:
      break;
    default:
      return 0;
  }
  struct stat info;
  const std::string path = listing.folder + entry.d_name;
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return AttributesFromMode(info.st_mode, path);
}

ErrorCode ReadNext(DirectoryListing& listing, ListingEntry& entry) {
  errno = 0;
  const dirent* found = ::readdir(listing.dir);
  if (found == nullptr) return errno == 0 ? kErrorNoMoreFiles : ErrnoCode();
  entry.name = found->d_name;
  entry.attributes = EntryAttributes(listing, *found);
  return kErrorSuccess;
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

ErrorCode ListSingleEntry(const std::string& path, ListingEntry& first) {
  struct stat info;
  if (path.empty()) return kErrorFileNotFound;
  if (::lstat(path.c_str(), &info) != 0) return ErrnoCode();
  first.name = LastComponent(path);
  first.attributes = AttributesFromMode(info.st_mode, path);
  return kErrorSuccess;
}

}  // namespace

void native::CloseListing(void* state) {
  auto* listing = static_cast<DirectoryListing*>(state);
  if (listing->dir != nullptr) ::closedir(listing->dir);
  delete listing;
}

ErrorCode OpenListing(const std::string& path, bool contents, Listing& listing,
                      ListingEntry& first) {
  listing.Close();
  if (!contents) {
    const ErrorCode code = ListSingleEntry(path, first);
    if (code == kErrorSuccess) listing.state_ = new DirectoryListing{};
    return code;
  }
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return ErrnoCode();
  auto* state = new DirectoryListing{dir, path.back() == '/' ? path : path + '/'};
  listing.state_ = state;
  const ErrorCode code = ReadNext(*state, first);
  if (code != kErrorSuccess) listing.Close();
  return code;
}

ErrorCode NextEntry(Listing& listing, ListingEntry& entry) {
  auto* state = static_cast<DirectoryListing*>(listing.state_);
  if (state->dir == nullptr) return kErrorNoMoreFiles;
  return ReadNext(*state, entry);
}

}  // namespace platform
