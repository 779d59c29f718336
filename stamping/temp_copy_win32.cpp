// Creating the copy on Windows: first in the temporary folder, from where a
// move takes the archive's place without a second copy on the same volume;
// beside the archive, in its held folder, under a hidden name of its own
// where it cannot.
#include <winternl.h>

#include "file_layer_native.h"
#include "file_system_win32.h"
#include "temp_names.h"
#include "text_encoding_wide.h"

namespace platform {

using win32::FileOf;
using win32::Handle;
using win32::LastCode;

ErrorCode CreateTempCopy(const std::string& path, TempCopy& copy) {
  copy.Start(false);
  copy.file_ =
      FileOf(CreateFileW(win32::LongPath(path).c_str(), win32::kReadWrite, win32::kShareReadWrite,
                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!copy.file_.IsOpen()) return LastCode();
  copy.path_ = path;
  return kErrorSuccess;
}

// A copy beside the archive is named relative to the archive's folder.
bool native::RemoveCopy(const File& folder, const std::string& path) {
  if (!folder.IsOpen()) return DeleteFileW(win32::LongPath(path).c_str()) != 0;
  File removed;
  return win32::OpenInFolder(Handle(folder), NativeToWide(path), DELETE, 0, FILE_OPEN,
                             FILE_NON_DIRECTORY_FILE | FILE_DELETE_ON_CLOSE,
                             removed) == kErrorSuccess &&
         removed.Close() == kErrorSuccess;
}

bool FirstCopyGoesBeside() { return false; }

ErrorCode CreateCopyBeside(const OpenedArchive& archive, TempCopy& copy) {
  copy.Start(true);
  HANDLE folder = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), Handle(archive.folder()), GetCurrentProcess(), &folder,
                       0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return LastCode();
  }
  copy.folder_ = FileOf(folder);
  for (unsigned attempt = 0; attempt < kTempNameAttempts; ++attempt) {
    const std::string name = BesideName(GetCurrentProcessId(), attempt);
    const ErrorCode code = win32::OpenInFolder(folder, NativeToWide(name), GENERIC_WRITE, 0,
                                               FILE_CREATE, FILE_NON_DIRECTORY_FILE, copy.file_);
    if (code == kErrorSuccess) {
      copy.path_ = name;
      return kErrorSuccess;
    }
    if (code != static_cast<ErrorCode>(ERROR_ALREADY_EXISTS)) return code;
  }
  return kErrorFileExists;
}

}  // namespace platform
