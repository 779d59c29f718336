// The commit of the copy on Windows: the archive's rights, a flush, and one
// rename over the archive in its held folder while the archive, checked to
// be the one that was opened, is held against every other change.
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "commit_hook.h"
#include "file_system_win32.h"

namespace platform {
namespace {

using win32::FileOf;
using win32::Handle;
using win32::LastCode;

CommitHook commitHook = nullptr;
void* commitHookContext = nullptr;

struct FileIdentity {
  DWORD volume = 0;
  std::uint64_t index = 0;
};

ErrorCode IdentityOf(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return LastCode();
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = win32::Join(info.nFileIndexHigh, info.nFileIndexLow);
  return kErrorSuccess;
}

// The copy gets the archive's access rights before it takes the archive's
// place: a file moved within a volume keeps its own, which for the copy are
// those of the temporary folder.
ErrorCode GiveArchiveRights(const std::string& archivePath, const std::string& copyPath) {
  DWORD needed = 0;
  GetFileSecurityA(archivePath.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  if (needed == 0) return kErrorSuccess;  // a volume without access rights (FAT)
  std::vector<unsigned char> rights(needed);
  if (!GetFileSecurityA(archivePath.c_str(), DACL_SECURITY_INFORMATION, rights.data(), needed,
                        &needed) ||
      !SetFileSecurityA(copyPath.c_str(), DACL_SECURITY_INFORMATION, rights.data())) {
    return LastCode();
  }
  return kErrorSuccess;
}

// The path that opens the folder of a prefix: "." for the current folder,
// and no closing backslash but at a root.
std::string FolderToOpen(const std::string& prefix) {
  if (prefix.empty() || prefix.back() == ':') return prefix + ".";
  const bool root = prefix.size() == 1 || prefix[prefix.size() - 2] == ':';
  return root ? prefix : prefix.substr(0, prefix.size() - 1);
}

// A name in the system's code page for the ANSI calls, as the native calls
// take it.
std::wstring WideName(const std::string& name) {
  const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int units =
      MultiByteToWideChar(codePage, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(codePage, 0, name.data(), static_cast<int>(name.size()), wide.data(), units);
  return wide;
}

ErrorCode NativeCode(NTSTATUS status) {
  return status >= 0 ? kErrorSuccess : static_cast<ErrorCode>(RtlNtStatusToDosError(status));
}

// The archive's folder, held from before the check until the copy has taken
// the archive's place: held without sharing deletion, it cannot be renamed,
// removed or swapped for a link meanwhile. One that is a link already is
// refused (1921); wine shows a link only in the attributes of its name.
ErrorCode HoldFolder(const std::string& folderPath, File& folder) {
  folder = FileOf(CreateFileA(folderPath.c_str(), GENERIC_READ, win32::kShareReadWrite, nullptr,
                              OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.IsOpen()) return LastCode();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(Handle(folder), &info)) return LastCode();
  const DWORD byName = GetFileAttributesA(folderPath.c_str());
  if (byName == INVALID_FILE_ATTRIBUTES) return LastCode();
  if ((info.dwFileAttributes | byName) & FILE_ATTRIBUTE_REPARSE_POINT) {
    return kErrorCantResolveFilename;
  }
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kErrorSuccess : kErrorPathNotFound;
}

// The archive under its name in the held folder, opened without following a
// link and held so that nobody else may write, remove or replace it until
// the rename.
ErrorCode HoldArchive(const File& folder, std::wstring& name, File& held) {
  UNICODE_STRING nativeName;
  nativeName.Buffer = name.data();
  nativeName.Length = nativeName.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &nativeName, OBJ_CASE_INSENSITIVE, Handle(folder),
                             nullptr);
  IO_STATUS_BLOCK io;
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS status = NtCreateFile(
      &handle, GENERIC_READ | SYNCHRONIZE, &attributes, &io, nullptr, 0, FILE_SHARE_READ, FILE_OPEN,
      FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status < 0) return NativeCode(status);
  held = FileOf(handle);
  return kErrorSuccess;
}

// Whether the held file is the archive as it was opened.
ErrorCode HeldAsOpened(const File& held, const SavedAttributes& saved) {
  SavedAttributes now;
  const ErrorCode code = win32::CheckOrdinaryFile(Handle(held), now);
  if (code != kErrorSuccess) return code;
  const bool same =
      win32::SameFile(now, saved) && now.size == saved.size && now.modified == saved.modified;
  return same ? kErrorSuccess : kErrorSharingViolation;
}

// Renames the copy to `name` in the held folder, over the archive.
ErrorCode RenameInto(const File& copy, const File& folder, const std::wstring& name) {
  const std::size_t bytes = name.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = Handle(folder);
  rename->FileNameLength = static_cast<ULONG>(bytes);
  std::copy(name.begin(), name.end(), rename->FileName);
  IO_STATUS_BLOCK io;
  return NativeCode(NtSetInformationFile(Handle(copy), &io, rename,
                                         static_cast<ULONG>(buffer.size()), FileRenameInformation));
}

// The check and the replace as one step, as far as Windows allows: from the
// check to the rename nobody else may write, remove or replace the archive
// or move its folder, and the rename acts in the folder that was checked.
// The archive's own handle must go right before the rename, since Windows
// replaces no open file.
ErrorCode PlaceChecked(const File& copy, const std::string& archivePath,
                       const SavedAttributes& saved) {
  const std::string prefix = win32::FolderPrefixOf(archivePath);
  File folder;
  ErrorCode code = HoldFolder(FolderToOpen(prefix), folder);
  if (code != kErrorSuccess) return code;
  std::wstring name = WideName(archivePath.substr(prefix.size()));
  {
    File held;
    code = HoldArchive(folder, name, held);
    if (code == kErrorSuccess) code = HeldAsOpened(held, saved);
    if (code == kErrorSuccess && commitHook != nullptr) commitHook(commitHookContext);
  }
  return code == kErrorSuccess ? RenameInto(copy, folder, name) : code;
}

// The complete copy, closed, opened again for its rename; it must still be
// the file that was written.
ErrorCode OpenForRename(const std::string& path, const FileIdentity& written, File& copy) {
  copy = FileOf(CreateFileA(path.c_str(), DELETE | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!copy.IsOpen()) return LastCode();
  FileIdentity now;
  const ErrorCode code = IdentityOf(Handle(copy), now);
  if (code != kErrorSuccess) return code;
  return now.volume == written.volume && now.index == written.index ? kErrorSuccess
                                                                    : kErrorAccessDenied;
}

ErrorCode Flushed(File& file) {
  const ErrorCode code = FlushFileBuffers(Handle(file)) ? kErrorSuccess : LastCode();
  const ErrorCode closed = file.Close();
  return code != kErrorSuccess ? code : closed;
}

// A copy in the temporary folder that cannot be moved over the archive is
// opened again for reading, for the copy beside the archive.
ErrorCode Elsewhere(File& file, const std::string& path) {
  file = FileOf(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  return file.IsOpen() ? kErrorNotSameDevice : LastCode();
}

}  // namespace

// The copy gets the archive's rights when it takes its place (CommitCopy).
ErrorCode CarryAttributes(const OpenedArchive&, TempCopy&) { return kErrorSuccess; }

ErrorCode SyncCopy(TempCopy& copy) {
  return FlushFileBuffers(Handle(copy.file_)) ? kErrorSuccess : LastCode();
}

// The move of the copy writes through to the disk, and CommitCopy ends
// every commit itself.
ErrorCode SyncArchiveFolder(const OpenedArchive&) { return kErrorSuccess; }
ErrorCode CompleteCommit(TempCopy&, const OpenedArchive&, ErrorCode folderSync) {
  return folderSync;
}

void SetCommitHook(CommitHook hook, void* context) {
  commitHook = hook;
  commitHookContext = context;
}

// The copy is flushed here either way: the flush also closes it, as the move
// needs.
ErrorCode CommitCopy(TempCopy& copy, const OpenedArchive& archive, CommitSyncs) {
  const std::string& archivePath = archive.path();
  FileIdentity written;
  ErrorCode code = IdentityOf(Handle(copy.file_), written);
  if (code == kErrorSuccess) code = Flushed(copy.file_);
  if (code != kErrorSuccess) return code;
  // A copy that cannot take the archive's rights where it lies (a temporary
  // folder on a volume without them) goes beside the archive like one on
  // another volume.
  code = GiveArchiveRights(archivePath, copy.path_);
  if (code != kErrorSuccess) return copy.beside_ ? code : Elsewhere(copy.file_, copy.path_);
  File placing;
  code = OpenForRename(copy.path_, written, placing);
  if (code == kErrorSuccess) code = PlaceChecked(placing, archivePath, archive.saved());
  if (code != kErrorSuccess) {
    placing.Close();
    if (code == kErrorNotSameDevice && !copy.beside_) return Elsewhere(copy.file_, copy.path_);
    return code;
  }
  copy.MarkCommitted();
  // The copy is the archive now: the flush makes its new name durable (on
  // NTFS it commits the log that holds the rename).
  FlushFileBuffers(Handle(placing));
  win32::GiveAttributeWord(Handle(placing), archive.saved().word);
  return kErrorSuccess;
}

}  // namespace platform
