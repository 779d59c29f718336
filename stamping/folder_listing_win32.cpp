// The walk's folders on Windows. Each folder of the descent is held open
// without FILE_SHARE_DELETE, so that nobody can rename, remove or replace it
// while the walk is inside it; a subfolder is opened through the held folder
// with FILE_FLAG_OPEN_REPARSE_POINT, and a junction or link put in its place
// is refused rather than followed. Its entries come from FindFirstFileA.
#include <windows.h>

#include <aclapi.h>  // needs windows.h first

#include <limits>
#include <vector>

#include "file_system.h"
#include "folder_listing_native.h"
#include "leftover_names.h"

namespace platform {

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

// The handle tells on Windows; wine opens what a Unix link leads to and
// shows the link only in the name's own attributes.
bool IsLink(const std::string& path, const BY_HANDLE_FILE_INFORMATION& opened) {
  if (opened.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  const DWORD named = GetFileAttributesA(path.c_str());
  return named == INVALID_FILE_ATTRIBUTES || (named & FILE_ATTRIBUTE_REPARSE_POINT);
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
  } else if (!followLink && IsLink(path, info)) {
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

constexpr DWORD kNoFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

bool ProcessGone(std::uint32_t processId) {
  if (processId == GetCurrentProcessId()) return false;
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

bool IsThisUser(PSID sid) {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD needed = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  std::vector<unsigned char> user(needed);
  const bool same = needed != 0 &&
                    GetTokenInformation(token, TokenUser, user.data(), needed, &needed) &&
                    EqualSid(sid, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
  CloseHandle(token);
  return same;
}

// A volume that keeps no owners (FAT) gives no owner, and so no leftover.
bool OwnedByThisUser(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                      nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  const bool same = owner != nullptr && IsThisUser(owner);
  LocalFree(descriptor);
  return same;
}

}  // namespace

void native::CloseFolder(void* state) {
  auto* opened = static_cast<OpenedFolder*>(state);
  if (opened->find != INVALID_HANDLE_VALUE) FindClose(opened->find);
  CloseHandle(opened->folder);
  delete opened;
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

bool LeftoverHasOtherNames(const Folder& folder, const std::string& name) {
  const std::string path = Opened(folder).path + name;
  const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool linked = GetFileInformationByHandle(file, &info) &&
                      !(info.dwFileAttributes & kNoFile) && info.nNumberOfLinks > 1;
  CloseHandle(file);
  return linked;
}

bool RemoveLeftoverCopy(const Folder& folder, const std::string& name, std::uint32_t processId,
                        bool remove) {
  if (!ProcessGone(processId)) return false;
  const std::string path = Opened(folder).path + name;
  // Nobody else may open it while it is looked at.
  const HANDLE file = CreateFileA(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool leftover =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
      !(info.dwFileAttributes & kNoFile) && info.nNumberOfLinks == 1 && OwnedByThisUser(file);
  CloseHandle(file);
  return leftover && (!remove || DeleteFileA(path.c_str()));
}

}  // namespace platform
