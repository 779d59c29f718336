// Open files on Windows: closing, size, block reads and writes, removal and
// what a path names; the few path facts of the layer.
#include <winternl.h>

#include <algorithm>

#include "file_layer_native.h"
#include "file_system_win32.h"
#include "text_encoding_wide.h"

namespace platform {

using win32::Handle;
using win32::Join;
using win32::LastCode;

// The link bit is tested before the folder bit because a junction carries both and must be
// reported as a link. `saved` is filled only after all the checks have passed, so a refused handle
// leaves it as it was.
ErrorCode win32::CheckOrdinaryFile(HANDLE file, SavedAttributes& saved) {
  if (GetFileType(file) != FILE_TYPE_DISK) return kErrorAccessDenied;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return LastCode();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return kErrorCantResolveFilename;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kErrorAccessDenied;
  saved.volume = info.dwVolumeSerialNumber;
  // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002. SameFile compares it
  // together with the volume, since an index is unique only within one volume.
  saved.fileId = Join(info.nFileIndexHigh, info.nFileIndexLow);
  saved.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  saved.links = info.nNumberOfLinks;
  saved.modified = static_cast<std::int64_t>(
      Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
  return kErrorSuccess;
}

void win32::GiveAttributeWord(HANDLE file, DWORD word) {
  constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  // An attribute word of 0 would mean "leave the attributes alone", so the normal bit keeps the
  // word from ever being 0. A saved word of 0x10 (folder) has no settable bit and becomes 0x80,
  // which clears the file's present bits.
  info.FileAttributes = (word & kSettable) | FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

std::string win32::FolderPrefixOf(const std::string& path) {
  // A colon ends the prefix too: "C:a" gives "C:", and "C:\x\a" gives "C:\x\".
  const std::size_t end = path.find_last_of("\\:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

std::wstring win32::LongPath(const std::string& native) {
  std::wstring path = NativeToWide(native);
  if (path.empty() || path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) {
    return path;
  }
  // The \\?\ form takes a path as it is: "..", "." and "/" are resolved first.
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  // On success the second call returns the length without the closing null, so it is below the
  // size the first call asked for. If the full path grew in between, it returns a size that is not
  // below it; `full` is then emptied and the path goes back as it was given.
  full.resize(size < full.size() ? size : 0);
  // \\server\share\a becomes \\?\UNC\server\share\a: the two leading backslashes give way to the
  // prefix.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 2 && full[1] == L':') return L"\\\\?\\" + full;
  return full.empty() ? path : full;
}

std::wstring::size_type win32::NameStart(const std::wstring& path) {
  const std::size_t end = path.find_last_of(L"\\:");
  return end == std::wstring::npos ? 0 : end + 1;
}

std::wstring win32::FolderToOpen(std::wstring path) {
  if (path.empty()) return L".";
  if (path.back() == L':') return path + L"\\";
  // "C:\" keeps its separator, because "C:" alone would mean the current folder of that drive;
  // "C:\x\" becomes "C:\x".
  const bool root = path.size() >= 2 && path[path.size() - 2] == L':';
  if (path.back() == L'\\' && !root && path.size() > 1) path.pop_back();
  return path;
}

ErrorCode win32::OpenInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access,
                              ULONG share, ULONG disposition, ULONG options, File& file) {
  std::wstring buffer = name;
  UNICODE_STRING nativeName;
  nativeName.Buffer = buffer.data();
  // The length counts bytes, not characters, and leaves out the closing null: "a.rar" gives 10. It
  // must fit 16 bits, so a name may have at most 32767 units.
  nativeName.Length = nativeName.MaximumLength =
      static_cast<USHORT>(buffer.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &nativeName, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io;
  HANDLE handle = INVALID_HANDLE_VALUE;
  // Synchronous handles need SYNCHRONIZE, and they keep the file position that ReadBlock and
  // WriteBlock rely on. A link is opened itself instead of its target, so that CheckOrdinaryFile
  // can see it on the handle.
  const NTSTATUS status = NtCreateFile(
      &handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
      disposition, options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status < 0) return static_cast<ErrorCode>(RtlNtStatusToDosError(status));
  file = FileOf(handle);
  return kErrorSuccess;
}

std::string win32::KeptWide(const std::wstring& wide) {
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

std::wstring win32::WideKept(const std::string& kept) {
  std::wstring wide(kept.size() / sizeof(wchar_t), L'\0');
  // Bytes are copied because the string's buffer need not be aligned for wchar_t. An odd last byte
  // is dropped: 5 bytes give 2 units.
  std::copy(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(wide.size() * sizeof(wchar_t)),
            reinterpret_cast<char*>(wide.data()));
  return wide;
}

ErrorCode native::CloseFile(File::Native file) {
  return CloseHandle(reinterpret_cast<HANDLE>(file)) ? kErrorSuccess : LastCode();
}

char PathSeparator() { return '\\'; }
bool EndsPathPrefix(char c) { return c == '\\' || c == ':'; }

namespace {

// A folder's path that Windows-1254 cannot show exactly is taken in its
// short form, which the system makes of letters it can.
std::string NativeFolder(const std::wstring& folder) {
  bool exact = false;
  std::string native = WideToNative(folder.data(), folder.size(), exact);
  if (exact) return native;
  std::wstring shortForm(MAX_PATH, L'\0');
  DWORD length = GetShortPathNameW(folder.c_str(), shortForm.data(), MAX_PATH);
  // A length of MAX_PATH or more is the room needed, not a result. The caller gets "" when neither
  // form converts exactly.
  if (length == 0 || length >= MAX_PATH) return {};
  const std::string shortNative = WideToNative(shortForm.data(), length, exact);
  return exact ? shortNative : std::string();
}

}  // namespace

std::string TempFolder() {
  std::wstring folder(MAX_PATH + 1, L'\0');
  DWORD length = GetTempPathW(MAX_PATH + 1, folder.data());
  if (length > MAX_PATH + 1) {
    // The folder does not fit the usual buffer: ask again with room for it.
    folder.assign(length, L'\0');
    length = GetTempPathW(length, folder.data());
    if (length >= folder.size()) length = 0;
  }
  folder.resize(length);
  return NativeFolder(folder);
}

ErrorCode FileSize(const File& file, std::uint64_t& size) {
  DWORD high = 0;
  // 0xFFFFFFFF is both the failure value and the true low half of a size such as 4 GiB - 1. Only
  // the last error tells them apart, so it must be cleared before the call.
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(Handle(file), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return LastCode();
  size = Join(high, low);
  return kErrorSuccess;
}

ErrorCode ReadBlock(const File& file, unsigned char* buffer, std::uint32_t wanted,
                    std::uint32_t& got) {
  got = 0;
  while (got < wanted) {
    DWORD n = 0;
    if (!ReadFile(Handle(file), buffer + got, wanted - got, &n, nullptr)) return LastCode();
    // A successful read of 0 bytes is the end of the file, so success with `got` below `wanted`
    // means that the end was reached.
    if (n == 0) break;
    got += n;
  }
  return kErrorSuccess;
}

ErrorCode WriteBlock(const File& file, const unsigned char* data, std::uint32_t count,
                     std::uint32_t& written) {
  written = 0;
  while (written < count) {
    DWORD n = 0;
    if (!WriteFile(Handle(file), data + written, count - written, &n, nullptr)) return LastCode();
    // This stops a loop that would make no progress; the result is still success, so callers must
    // compare `written` with `count`.
    if (n == 0) break;
    written += n;
  }
  return kErrorSuccess;
}

ErrorCode RemoveFile(const std::string& path) {
  return DeleteFileW(win32::LongPath(path).c_str()) ? kErrorSuccess : LastCode();
}

PathKind ClassifyPath(const std::string& path, ErrorCode* error) {
  const DWORD attributes =
      path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(win32::LongPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (error != nullptr) *error = path.empty() ? kErrorFileNotFound : LastCode();
    return PathKind::Missing;
  }
  // The attributes are those of the link itself, and a link to a folder may carry the folder bit
  // as well, so this test comes first. `error` is set only for a missing path.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  return PathKind::File;
}

}  // namespace platform
