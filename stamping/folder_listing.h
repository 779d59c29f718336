// The folders of the walk: each one is opened relative to the folder that
// lists it, and a link put in a folder's place is never followed, whatever
// changes while the walk goes on. folder_listing_posix.cpp and
// folder_listing_win32.cpp implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "error_numbers.h"

namespace platform {

// One listing entry: one path component and its attribute bits
// (file_system.h: kAttributeDirectory, kAttributeReparsePoint).
struct ListingEntry {
  std::string name;
  std::uint32_t attributes = 0;
};

// Which folder a handle leads to; two handles of one folder have the same.
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t id = 0;
  bool operator==(const FolderIdentity& other) const {
    return volume == other.volume && id == other.id;
  }
};

// A folder open for listing and for opening its subfolders. It closes itself
// when it goes and cannot be copied.
class Folder {
 public:
  Folder() = default;
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { Close(); }

  bool IsOpen() const { return state_ != nullptr; }
  const FolderIdentity& identity() const { return identity_; }
  void Close();

 private:
  friend struct FolderAccess;

  void* state_ = nullptr;  // the platform's, inside the implementation
  FolderIdentity identity_;
};

// Opens a folder by its path. With `followLink` false a link at the end of
// the path is refused (1921), as a subfolder's would be.
ErrorCode OpenFolder(const std::string& path, bool followLink, Folder& folder);

// Opens the subfolder `name` of an open folder. A link or anything else that
// took the subfolder's place is never followed: 1921 for a link.
ErrorCode OpenSubfolder(const Folder& parent, const std::string& name, Folder& child);

// The next entry of a folder: 18 at the end, another number when the listing
// fails. Interrupted calls are repeated.
ErrorCode ReadEntry(Folder& folder, ListingEntry& entry);

// The one entry that `path` is, as the folder that holds it lists it.
ErrorCode DescribeEntry(const std::string& path, ListingEntry& entry);

// How many folders the walk may hold open at once; it closes the others and
// opens them again when it needs them. At least 2.
std::size_t FoldersHeldAtOnce();

// How many entries of a folder the walk may list ahead of the one it is at,
// so that the archives among them are read from the disk meanwhile. None on
// Windows: there an entry is opened by the exact wide name that the listing
// keeps for its native name, which a later entry with the same native name
// (two names that differ only in letters Windows-1254 lacks) replaces.
std::size_t EntriesListedAhead();

// Raises this process's soft limit of open files to its hard limit.
void RaiseOpenFileLimit();

// Removes `name` from the folder if it is the copy beside an archive that a
// run of `processId` left: a regular file of this user with one link, and no
// such process alive. Anything else is left alone; false then. With `remove`
// false nothing is removed: it tells whether the file would be (a dry run).
bool RemoveLeftoverCopy(const Folder& folder, const std::string& name, std::uint32_t processId,
                        bool remove = true);

}  // namespace platform
