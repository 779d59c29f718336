// The Windows file layer refuses every path through a link or junction, so
// a chosen one is followed here, once: the walk starts at the folder it
// leads to, under that folder's own path.
#include <windows.h>

#include "chosen_folder_native.h"

namespace {

// "\\?\C:\x" is "C:\x", "\\?\UNC\server\share" is "\\server\share"; a path
// that needs the prefix keeps it.
std::string WithoutLongPrefix(const std::string& path) {
  const std::string prefix = "\\\\?\\", unc = "\\\\?\\UNC\\";
  if (path.compare(0, unc.size(), unc) == 0) return "\\\\" + path.substr(unc.size());
  if (path.compare(0, prefix.size(), prefix) == 0 && path.size() < MAX_PATH + prefix.size()) {
    return path.substr(prefix.size());
  }
  return path;
}

}  // namespace

std::string FolderBehindLink(const std::string& link) {
  const HANDLE folder = CreateFileA(link.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return {};
  std::string path;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(folder, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    char buffer[32768];
    const DWORD length = GetFinalPathNameByHandleA(folder, buffer, sizeof buffer,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length > 0 && length < sizeof buffer) path = WithoutLongPrefix(std::string(buffer, length));
  }
  CloseHandle(folder);
  return path;
}
