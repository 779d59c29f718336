// Open files on Windows: closing, size, block reads and writes, removal and
// what a path names; the few path facts of the layer.
#include "file_layer_native.h"
#include "file_system_win32.h"

namespace platform {

using win32::Handle;
using win32::Join;
using win32::LastCode;

ErrorCode win32::CheckOrdinaryFile(HANDLE file, SavedAttributes& saved) {
  if (GetFileType(file) != FILE_TYPE_DISK) return kErrorAccessDenied;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return LastCode();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return kErrorCantResolveFilename;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kErrorAccessDenied;
  saved.volume = info.dwVolumeSerialNumber;
  saved.fileId = Join(info.nFileIndexHigh, info.nFileIndexLow);
  saved.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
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
  info.FileAttributes = (word & kSettable) | FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

std::string win32::FolderPrefixOf(const std::string& path) {
  const std::size_t end = path.find_last_of("\\:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

ErrorCode native::CloseFile(File::Native file) {
  return CloseHandle(reinterpret_cast<HANDLE>(file)) ? kErrorSuccess : LastCode();
}

char PathSeparator() { return '\\'; }
bool EndsPathPrefix(char c) { return c == '\\' || c == ':'; }

std::string TempFolder() {
  std::string folder(MAX_PATH, '\0');
  DWORD length = GetTempPathA(MAX_PATH, folder.data());
  if (length > MAX_PATH) {
    // The folder does not fit the usual buffer: ask again with room for it.
    folder.assign(length, '\0');
    length = GetTempPathA(length, folder.data());
    if (length >= folder.size()) length = 0;
  }
  folder.resize(length);
  return folder;
}

ErrorCode FileSize(const File& file, std::uint64_t& size) {
  DWORD high = 0;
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
    if (n == 0) break;
    written += n;
  }
  return kErrorSuccess;
}

ErrorCode RemoveFile(const std::string& path) {
  return DeleteFileA(path.c_str()) ? kErrorSuccess : LastCode();
}

PathKind ClassifyPath(const std::string& path, ErrorCode* error) {
  const DWORD attributes =
      path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (error != nullptr) *error = path.empty() ? kErrorFileNotFound : LastCode();
    return PathKind::Missing;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  return PathKind::File;
}

}  // namespace platform
