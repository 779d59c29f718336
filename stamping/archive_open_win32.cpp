// Opening an archive for its copy on Windows: never a link or a folder, with
// read-only, hidden and system cleared while it is open, and given back
// when it goes. The archive is named by its exact wide path, and its folder
// is held from the open to the commit.
#include "file_layer_native.h"
#include "file_system_win32.h"

namespace platform {

using win32::FileOf;
using win32::Handle;
using win32::LastCode;

namespace {

std::string LastComponent(const std::string& path) {
  std::size_t start = path.size();
  while (start > 0 && !EndsPathPrefix(path[start - 1])) --start;
  return path.substr(start);
}

// The archive's folder, held without sharing deletion so that it cannot be
// renamed, removed or swapped for a link until the copy has taken the
// archive's place: the walk's folder that listed the archive, or one opened
// by its path, where a folder that is a link is refused (1921); wine shows a
// link only in the attributes of its name.
ErrorCode HoldFolder(const std::wstring& archivePath, const Folder* holder, File& folder) {
  if (holder != nullptr) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), win32::FolderHandle(*holder), GetCurrentProcess(),
                         &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      return LastCode();
    }
    folder = FileOf(copy);
    return kErrorSuccess;
  }
  const std::wstring path =
      win32::FolderToOpen(archivePath.substr(0, win32::NameStart(archivePath)));
  folder =
      FileOf(CreateFileW(path.c_str(), GENERIC_READ, win32::kShareReadWrite, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.IsOpen()) return LastCode();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(Handle(folder), &info)) return LastCode();
  const DWORD byName = GetFileAttributesW(path.c_str());
  if (byName == INVALID_FILE_ATTRIBUTES) return LastCode();
  if ((info.dwFileAttributes | byName) & FILE_ATTRIBUTE_REPARSE_POINT) {
    return kErrorCantResolveFilename;
  }
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kErrorSuccess : kErrorPathNotFound;
}

}  // namespace

std::wstring win32::ArchivePath(const std::string& path, const Folder* holder) {
  return holder != nullptr ? EntryPath(*holder, LastComponent(path)) : LongPath(path);
}

// The saved word goes back to the archive as it was opened only: never to a
// file that has taken its name since, nor to one that a link leads to.
void native::RestoreArchiveAttributes(const std::string& path, const SavedAttributes& saved) {
  const File file = FileOf(
      CreateFileW(win32::WideKept(path).c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  SavedAttributes now;
  if (file.IsOpen() && win32::CheckOrdinaryFile(Handle(file), now) == kErrorSuccess &&
      win32::SameFile(now, saved)) {
    win32::GiveAttributeWord(Handle(file), saved.word);
  }
}

ErrorCode win32::SaveArchiveAttributes(const std::wstring& path, SavedAttributes& saved) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastCode();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kErrorCantResolveFilename;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kErrorAccessDenied;
  saved.word = attributes;
  return kErrorSuccess;
}

// The archive's path() is its exact wide path, kept as its UTF-16 units: this
// layer alone reads it.
ErrorCode OpenArchive(const std::string& nativePath, OpenedArchive& archive, const Folder* holder) {
  const std::wstring path = win32::ArchivePath(nativePath, holder);
  SavedAttributes saved;
  const ErrorCode refusal = win32::SaveArchiveAttributes(path, saved);
  if (refusal != kErrorSuccess) return refusal;
  File folder;
  const ErrorCode held = HoldFolder(path, holder, folder);
  if (held != kErrorSuccess) return held;

  // Read-only, hidden and system are cleared for the time of the copy, so
  // that nothing keeps the copy from taking the archive's place.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  // Nothing is ever written through this handle. Asking for write access
  // with sharing for reading and writing is how Windows refuses an archive
  // that another program holds without sharing (32) or that may not be
  // written (5), before anything is copied.
  File file = FileOf(CreateFileW(
      path.c_str(), win32::kReadWrite, win32::kShareReadWrite, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const ErrorCode code = file.IsOpen() ? win32::CheckOrdinaryFile(Handle(file), saved) : LastCode();
  if (code != kErrorSuccess) {
    file.Close();
    SetFileAttributesW(path.c_str(), saved.word);
    return code;
  }
  archive.file_ = std::move(file);
  archive.folder_ = std::move(folder);
  archive.name_ = win32::KeptWide(path.substr(win32::NameStart(path)));
  archive.saved_ = saved;
  archive.path_ = win32::KeptWide(path);
  return kErrorSuccess;
}

// The open keeps other programs out already: nothing is claimed apart.
ErrorCode OpenArchiveUnclaimed(const std::string& nativePath, OpenedArchive& archive,
                               const Folder* holder) {
  return OpenArchive(nativePath, archive, holder);
}

ErrorCode ClaimOpenedArchive(OpenedArchive&, const Folder*) { return kErrorSuccess; }

}  // namespace platform
