// The file layer on 32-bit Windows: the ANSI calls of the Win32 API.
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "commit_hook.h"
#include "file_layer_native.h"
#include "temp_names.h"

namespace platform {
namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

ErrorCode LastCode() { return static_cast<ErrorCode>(GetLastError()); }

HANDLE Handle(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }
File FileOf(HANDLE handle) { return File(reinterpret_cast<File::Native>(handle)); }

std::uint64_t Join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

void TakeStamp(const BY_HANDLE_FILE_INFORMATION& info, SavedAttributes& saved) {
  saved.volume = info.dwVolumeSerialNumber;
  saved.fileId = Join(info.nFileIndexHigh, info.nFileIndexLow);
  saved.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  saved.links = info.nNumberOfLinks;
  saved.modified = static_cast<std::int64_t>(
      Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
}

// The handle must be an ordinary file on disk, not a device, a folder or a
// link put in the archive's place since its attributes were read.
ErrorCode CheckOrdinaryFile(HANDLE file, SavedAttributes& saved) {
  if (GetFileType(file) != FILE_TYPE_DISK) return kErrorAccessDenied;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return LastCode();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return kErrorCantResolveFilename;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kErrorAccessDenied;
  TakeStamp(info, saved);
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

// The archive's folder with its closing separator ("" for a bare name).
std::string FolderPrefixOf(const std::string& path) {
  const std::size_t end = path.find_last_of("\\:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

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
  identity.index = Join(info.nFileIndexHigh, info.nFileIndexLow);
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
  folder =
      FileOf(CreateFileA(folderPath.c_str(), GENERIC_READ, kShareReadWrite, nullptr, OPEN_EXISTING,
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

bool SameFile(const SavedAttributes& now, const SavedAttributes& saved) {
  return now.volume == saved.volume && now.fileId == saved.fileId;
}

// Whether the held file is the archive as it was opened.
ErrorCode HeldAsOpened(const File& held, const SavedAttributes& saved) {
  SavedAttributes now;
  const ErrorCode code = CheckOrdinaryFile(Handle(held), now);
  if (code != kErrorSuccess) return code;
  const bool same =
      SameFile(now, saved) && now.size == saved.size && now.modified == saved.modified;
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
  const std::string prefix = FolderPrefixOf(archivePath);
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

// The saved attribute word on the copy that took the archive's place.
void GiveAttributeWord(const File& copy, DWORD word) {
  constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                              FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO info{};  // times of 0 stay as they are
  info.FileAttributes = (word & kSettable) | FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(Handle(copy), FileBasicInfo, &info, sizeof info);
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

// Saves the attribute word of a path that may be opened as an archive: no
// link, no folder.
ErrorCode SaveArchiveAttributes(const std::string& path, SavedAttributes& saved) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastCode();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return kErrorCantResolveFilename;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return kErrorAccessDenied;
  saved.word = attributes;
  return kErrorSuccess;
}

}  // namespace

ErrorCode native::CloseFile(File::Native file) {
  return CloseHandle(reinterpret_cast<HANDLE>(file)) ? kErrorSuccess : LastCode();
}

// The saved word goes back to the archive as it was opened only: never to a
// file that has taken its name since, nor to one that a link leads to.
void native::RestoreArchiveAttributes(const std::string& path, const SavedAttributes& saved) {
  const File file = FileOf(
      CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  SavedAttributes now;
  if (file.IsOpen() && CheckOrdinaryFile(Handle(file), now) == kErrorSuccess &&
      SameFile(now, saved)) {
    GiveAttributeWord(file, saved.word);
  }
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

ErrorCode OpenArchive(const std::string& path, OpenedArchive& archive, const Folder*) {
  SavedAttributes saved;
  const ErrorCode refusal = SaveArchiveAttributes(path, saved);
  if (refusal != kErrorSuccess) return refusal;

  // Read-only, hidden and system are cleared for the time of the copy, so
  // that nothing keeps the copy from taking the archive's place.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  // Nothing is ever written through this handle. Asking for write access
  // with sharing for reading and writing is how Windows refuses an archive
  // that another program holds without sharing (32) or that may not be
  // written (5), before anything is copied.
  File file = FileOf(CreateFileA(
      path.c_str(), kReadWrite, kShareReadWrite, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const ErrorCode code = file.IsOpen() ? CheckOrdinaryFile(Handle(file), saved) : LastCode();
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

ErrorCode OpenArchiveToInspect(const std::string& path, OpenedArchive& archive, const Folder*) {
  SavedAttributes saved;
  const ErrorCode refusal = SaveArchiveAttributes(path, saved);
  if (refusal != kErrorSuccess) return refusal;
  // The copy would clear read-only first; without that, write access is
  // asked only where the open for the copy would get it.
  const DWORD access = (saved.word & FILE_ATTRIBUTE_READONLY) ? GENERIC_READ : kReadWrite;
  File file = FileOf(CreateFileA(path.c_str(), access, kShareReadWrite, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const ErrorCode code = file.IsOpen() ? CheckOrdinaryFile(Handle(file), saved) : LastCode();
  if (code != kErrorSuccess) return code;
  archive.file_ = std::move(file);
  archive.saved_ = saved;
  return kErrorSuccess;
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

// A read at an offset moves the file's position on Windows: it is put back.
ErrorCode ReadBlockAt(const File& file, std::uint64_t offset, unsigned char* buffer,
                      std::uint32_t wanted, std::uint32_t& got) {
  got = 0;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(Handle(file), LARGE_INTEGER{}, &position, FILE_CURRENT)) return LastCode();
  ErrorCode code = kErrorSuccess;
  while (got < wanted) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>((offset + got) & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
    DWORD n = 0;
    if (!ReadFile(Handle(file), buffer + got, wanted - got, &n, &at)) {
      if (GetLastError() != ERROR_HANDLE_EOF) code = LastCode();
      break;
    }
    if (n == 0) break;
    got += n;
  }
  if (!SetFilePointerEx(Handle(file), position, nullptr, FILE_BEGIN) && code == kErrorSuccess) {
    code = LastCode();
  }
  return code;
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

ErrorCode CreateTempCopy(const std::string& path, TempCopy& copy) {
  copy.Start(false);
  copy.file_ = FileOf(CreateFileA(path.c_str(), kReadWrite, kShareReadWrite, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!copy.file_.IsOpen()) return LastCode();
  copy.path_ = path;
  return kErrorSuccess;
}

bool native::RemoveCopy(const File&, const std::string& path) {
  return DeleteFileA(path.c_str()) != 0;
}

// The first copy goes to the temporary folder: moved from there, it takes the
// archive's place without a second copy when both lie on one volume.
bool FirstCopyGoesBeside() { return false; }

ErrorCode CreateCopyBeside(const OpenedArchive& archive, TempCopy& copy) {
  copy.Start(true);
  const std::string folder = FolderPrefixOf(archive.path());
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

ErrorCode KeepModifiedTime(const File& copy, const SavedAttributes& saved) {
  const auto time = static_cast<std::uint64_t>(saved.modified);
  FILETIME lastWrite;
  lastWrite.dwLowDateTime = static_cast<DWORD>(time & 0xFFFFFFFF);
  lastWrite.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return SetFileTime(Handle(copy), nullptr, nullptr, &lastWrite) ? kErrorSuccess : LastCode();
}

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
  GiveAttributeWord(placing, archive.saved().word);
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
