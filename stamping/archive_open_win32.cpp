// Opening an archive for its copy on Windows: never a link or a folder, with
// read-only, hidden and system cleared while it is open, and given back
// when it goes.
#include "file_layer_native.h"
#include "file_system_win32.h"

namespace platform {

using win32::FileOf;
using win32::Handle;
using win32::LastCode;

// The saved word goes back to the archive as it was opened only: never to a
// file that has taken its name since, nor to one that a link leads to.
void native::RestoreArchiveAttributes(const std::string& path, const SavedAttributes& saved) {
  const File file = FileOf(
      CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  SavedAttributes now;
  if (file.IsOpen() && win32::CheckOrdinaryFile(Handle(file), now) == kErrorSuccess &&
      win32::SameFile(now, saved)) {
    win32::GiveAttributeWord(Handle(file), saved.word);
  }
}

ErrorCode win32::SaveArchiveAttributes(const std::string& path, SavedAttributes& saved) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastCode();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kErrorCantResolveFilename;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kErrorAccessDenied;
  saved.word = attributes;
  return kErrorSuccess;
}

ErrorCode OpenArchive(const std::string& path, OpenedArchive& archive, const Folder*) {
  SavedAttributes saved;
  const ErrorCode refusal = win32::SaveArchiveAttributes(path, saved);
  if (refusal != kErrorSuccess) return refusal;

  // Read-only, hidden and system are cleared for the time of the copy, so
  // that nothing keeps the copy from taking the archive's place.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  // Nothing is ever written through this handle. Asking for write access
  // with sharing for reading and writing is how Windows refuses an archive
  // that another program holds without sharing (32) or that may not be
  // written (5), before anything is copied.
  File file = FileOf(CreateFileA(
      path.c_str(), win32::kReadWrite, win32::kShareReadWrite, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const ErrorCode code = file.IsOpen() ? win32::CheckOrdinaryFile(Handle(file), saved) : LastCode();
  if (code != kErrorSuccess) {
    file.Close();
    SetFileAttributesA(path.c_str(), saved.word);
    return code;
  }
  archive.file_ = std::move(file);
  archive.saved_ = saved;
  archive.path_ = path;
  return kErrorSuccess;
}

}  // namespace platform
