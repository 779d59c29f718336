// Creating the copy on Windows: first in the temporary folder, from where a
// move takes the archive's place without a second copy on the same volume;
// beside the archive under a hidden name of its own where it cannot.
#include "file_layer_native.h"
#include "file_system_win32.h"
#include "temp_names.h"

namespace platform {

using win32::FileOf;
using win32::LastCode;

ErrorCode CreateTempCopy(const std::string& path, TempCopy& copy) {
  copy.Start(false);
  copy.file_ = FileOf(CreateFileA(path.c_str(), win32::kReadWrite, win32::kShareReadWrite, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!copy.file_.IsOpen()) return LastCode();
  copy.path_ = path;
  return kErrorSuccess;
}

bool native::RemoveCopy(const File&, const std::string& path) {
  return DeleteFileA(path.c_str()) != 0;
}

bool FirstCopyGoesBeside() { return false; }

ErrorCode CreateCopyBeside(const OpenedArchive& archive, TempCopy& copy) {
  copy.Start(true);
  const std::string folder = win32::FolderPrefixOf(archive.path());
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string path = folder + BesideName(GetCurrentProcessId(), attempt);
    copy.file_ = FileOf(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (copy.file_.IsOpen()) {
      copy.path_ = path;
      return kErrorSuccess;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return LastCode();
  }
  return kErrorFileExists;
}

}  // namespace platform
