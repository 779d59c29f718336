// The walk's folders on Windows. Each folder of the descent is held open
// without FILE_SHARE_DELETE, so that nobody can rename, remove or replace it
// while the walk is inside it; a subfolder is opened through the held folder
// with FILE_FLAG_OPEN_REPARSE_POINT, and a junction or link put in its place
// is refused rather than followed. Its entries come from FindFirstFileW, and
// every path is a wide one in the \\?\ form, so that neither the length of
// a path nor a name that Windows-1254 cannot show stops the walk.
#include <windows.h>

#include <aclapi.h>  // needs windows.h first

#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "file_system_win32.h"
#include "folder_listing_native.h"
#include "leftover_names.h"
#include "text_encoding_wide.h"

namespace platform {

namespace {

constexpr DWORD kHeldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

struct OpenedFolder {
  HANDLE folder = INVALID_HANDLE_VALUE;
  std::wstring path;  // exact, with its closing separator
  HANDLE find = INVALID_HANDLE_VALUE;
  bool listed = false;  // FindFirstFileW was called
  // The names that Windows-1254 cannot show, under the name the listing
  // gave for them; of two shown alike, the one listed last, which is the
  // one the walk is at.
  std::map<std::string, std::wstring> exactNames;
};

using win32::LastCode;

OpenedFolder& Opened(const Folder& folder) {
  return *static_cast<OpenedFolder*>(FolderAccess::State(folder));
}

using win32::Join;

std::wstring WithSeparator(const std::wstring& path) {
  if (!path.empty() && (path.back() == L'\\' || path.back() == L':')) return path;
  return path + L'\\';
}

// The handle tells on Windows; wine opens what a Unix link leads to and
// shows the link only in the name's own attributes.
bool IsLink(const std::wstring& path, const BY_HANDLE_FILE_INFORMATION& opened) {
  if (opened.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  const DWORD named = GetFileAttributesW(path.c_str());
  return named == INVALID_FILE_ATTRIBUTES || (named & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A path that leads through a link (one that ends with a separator) follows
// it, as the system does, and is opened with that separator.
ErrorCode OpenPath(const std::wstring& given, bool followLink, Folder& folder) {
  const std::wstring path = followLink ? given : win32::FolderToOpen(given);
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE handle = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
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
  auto opened = std::make_unique<OpenedFolder>();
  opened->folder = handle;
  opened->path = WithSeparator(path);
  FolderAccess::State(folder) = opened.release();  // CloseFolder takes it back
  FolderAccess::Identity(folder) = {info.dwVolumeSerialNumber,
                                    Join(info.nFileIndexHigh, info.nFileIndexLow)};
  return kErrorSuccess;
}

void FillEntry(const WIN32_FIND_DATAW& data, ListingEntry& entry, OpenedFolder* opened) {
  const std::wstring name = data.cFileName;
  bool exact = false;
  entry.name = WideToNative(name.data(), name.size(), exact);
  entry.attributes = data.dwFileAttributes;
  if (!exact && opened != nullptr) opened->exactNames[entry.name] = name;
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
  const std::unique_ptr<OpenedFolder> opened(static_cast<OpenedFolder*>(state));
  if (opened->find != INVALID_HANDLE_VALUE) FindClose(opened->find);
  CloseHandle(opened->folder);
}

HANDLE win32::FolderHandle(const Folder& folder) { return Opened(folder).folder; }

std::wstring win32::EntryPath(const Folder& folder, const std::string& name) {
  const OpenedFolder& opened = Opened(folder);
  const auto exact = opened.exactNames.find(name);
  return opened.path + (exact != opened.exactNames.end() ? exact->second : NativeToWide(name));
}

ErrorCode OpenFolder(const std::string& path, bool followLink, Folder& folder) {
  if (path.empty()) return kErrorFileNotFound;
  return OpenPath(win32::LongPath(path), followLink, folder);
}

// The held parent cannot be renamed or replaced, so its path still leads to
// it, and the name below it is opened as what it is now.
ErrorCode OpenSubfolder(const Folder& parent, const std::string& name, Folder& child) {
  return OpenPath(win32::EntryPath(parent, name), false, child);
}

ErrorCode ReadEntry(Folder& folder, ListingEntry& entry) {
  OpenedFolder& opened = Opened(folder);
  WIN32_FIND_DATAW data;
  if (!opened.listed) {
    opened.listed = true;
    opened.find = FindFirstFileW((opened.path + L"*.*").c_str(), &data);
    if (opened.find == INVALID_HANDLE_VALUE) {
      // A drive root without entries has not even "." and "..".
      const ErrorCode code = LastCode();
      return code == kErrorFileNotFound ? kErrorNoMoreFiles : code;
    }
  } else if (opened.find == INVALID_HANDLE_VALUE) {
    return kErrorNoMoreFiles;
  } else if (!FindNextFileW(opened.find, &data)) {
    return LastCode();
  }
  FillEntry(data, entry, &opened);
  return kErrorSuccess;
}

ErrorCode DescribeEntry(const std::string& path, ListingEntry& entry) {
  if (path.empty()) return kErrorFileNotFound;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(win32::LongPath(path).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return LastCode();
  FindClose(find);
  FillEntry(data, entry, nullptr);
  return kErrorSuccess;
}

// Every folder of the descent stays held: that is what keeps the path of
// each one leading to it.
std::size_t FoldersHeldAtOnce() { return std::numeric_limits<std::size_t>::max(); }

std::size_t EntriesListedAhead() { return 0; }

void RaiseOpenFileLimit() {}

bool NamedByThisProcess(std::uint32_t processId) { return processId == GetCurrentProcessId(); }

bool LeftoverHasOtherNames(const Folder& folder, const std::string& name) {
  const std::wstring path = win32::EntryPath(folder, name);
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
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
  const std::wstring path = win32::EntryPath(folder, name);
  // Nobody else may open it while it is looked at.
  const HANDLE file = CreateFileW(path.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool leftover =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
      !(info.dwFileAttributes & kNoFile) && info.nNumberOfLinks == 1 && OwnedByThisUser(file);
  CloseHandle(file);
  return leftover && (!remove || DeleteFileW(path.c_str()));
}

}  // namespace platform
