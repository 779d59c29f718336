// The walk's folders on Windows. Each folder of the descent is held open
// without FILE_SHARE_DELETE, so that nobody can rename, remove or replace it
// while the walk is inside it; a subfolder is opened through the held folder
// with FILE_FLAG_OPEN_REPARSE_POINT, and a junction or link put in its place
// is refused rather than followed. Its entries come from FindFirstFileA.
#include <windows.h>

#include <limits>

#include "file_system.h"
#include "folder_listing.h"

namespace platform {

struct FolderAccess {
  static void*& State(Folder& folder) { return folder.state_; }
  static void* State(const Folder& folder) { return folder.state_; }
  static FolderIdentity& Identity(Folder& folder) { return folder.identity_; }
};

namespace {

constexpr DWORD kHeldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

struct OpenedFolder {
  HANDLE folder = INVALID_HANDLE_VALUE;
  std::string path;  // with its closing separator
  HANDLE find = INVALID_HANDLE_VALUE;
  bool listed = false;  // FindFirstFileA was called
};

ErrorCode LastCode() { return static_cast<ErrorCode>(GetLastError()); }

OpenedFolder& Opened(const Folder& folder) {
  return *static_cast<OpenedFolder*>(FolderAccess::State(folder));
}

std::uint64_t Join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

std::string WithSeparator(const std::string& path) {
  if (!path.empty() && (path.back() == '\\' || path.back() == ':')) return path;
  return path + '\\';
}

ErrorCode OpenPath(const std::string& path, bool followLink, Folder& folder) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE handle = CreateFileA(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    kHeldShare, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastCode();
  BY_HANDLE_FILE_INFORMATION info;
  ErrorCode code = kErrorSuccess;
  if (!GetFileInformationByHandle(handle, &info)) {
    code = LastCode();
  } else if (!followLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    code = kErrorCantResolveFilename;
  } else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    code = kErrorPathNotFound;
  }
  if (code != kErrorSuccess) {
    CloseHandle(handle);
    return code;
  }
  folder.Close();
  FolderAccess::State(folder) = new OpenedFolder{handle, WithSeparator(path)};
  FolderAccess::Identity(folder) = {info.dwVolumeSerialNumber,
                                    Join(info.nFileIndexHigh, info.nFileIndexLow)};
  return kErrorSuccess;
}

void FillEntry(const WIN32_FIND_DATAA& data, ListingEntry& entry) {
  entry.name = data.cFileName;
  entry.attributes = data.dwFileAttributes;
}

}  // namespace

Folder::Folder(Folder&& other) noexcept : state_(other.state_), identity_(other.identity_) {
  other.state_ = nullptr;
}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    Close();
    state_ = other.state_;
    identity_ = other.identity_;
    other.state_ = nullptr;
  }
  return *this;
}

void Folder::Close() {
  if (state_ == nullptr) return;
  auto* opened = static_cast<OpenedFolder*>(state_);
  if (opened->find != INVALID_HANDLE_VALUE) FindClose(opened->find);
  CloseHandle(opened->folder);
  delete opened;
  state_ = nullptr;
}

ErrorCode OpenFolder(const std::string& path, bool followLink, Folder& folder) {
  if (path.empty()) return kErrorFileNotFound;
  return OpenPath(path, followLink, folder);
}

// The held parent cannot be renamed or replaced, so its path still leads to
// it, and the name below it is opened as what it is now.
ErrorCode OpenSubfolder(const Folder& parent, const std::string& name, Folder& child) {
  return OpenPath(Opened(parent).path + name, false, child);
}

ErrorCode ReadEntry(Folder& folder, ListingEntry& entry) {
  OpenedFolder& opened = Opened(folder);
  WIN32_FIND_DATAA data;
  if (!opened.listed) {
    opened.listed = true;
    opened.find = FindFirstFileA((opened.path + "*.*").c_str(), &data);
    if (opened.find == INVALID_HANDLE_VALUE) {
      // A drive root without entries has not even "." and "..".
      const ErrorCode code = LastCode();
      return code == kErrorFileNotFound ? kErrorNoMoreFiles : code;
    }
  } else if (opened.find == INVALID_HANDLE_VALUE) {
    return kErrorNoMoreFiles;
  } else if (!FindNextFileA(opened.find, &data)) {
    return LastCode();
  }
  FillEntry(data, entry);
  return kErrorSuccess;
}

ErrorCode DescribeEntry(const std::string& path, ListingEntry& entry) {
  if (path.empty()) return kErrorFileNotFound;
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return LastCode();
  FindClose(find);
  FillEntry(data, entry);
  return kErrorSuccess;
}

// Every folder of the descent stays held: that is what keeps the path of
// each one leading to it.
std::size_t FoldersHeldAtOnce() { return std::numeric_limits<std::size_t>::max(); }

void RaiseOpenFileLimit() {}

// Windows keeps no copy beside an archive once its process is gone: the copy
// there is deleted when its handle closes.
bool RemoveLeftoverCopy(const Folder&, const std::string&, std::uint32_t) { return false; }

}  // namespace platform
