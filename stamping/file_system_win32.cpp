// The file layer on 32-bit Windows: the ANSI calls of the Win32 API.
#include <windows.h>

#include <vector>

#include "file_layer_native.h"
#include "temp_names.h"

namespace platform {
namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kReplaceFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

ErrorCode LastCode() { return static_cast<ErrorCode>(GetLastError()); }

HANDLE Handle(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }
File FileOf(HANDLE handle) { return File(reinterpret_cast<File::Native>(handle)); }

std::uint64_t Join(DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; }

void TakeStamp(const BY_HANDLE_FILE_INFORMATION& info, SavedAttributes& saved) {
  saved.volume = info.dwVolumeSerialNumber;
  saved.fileId = Join(info.nFileIndexHigh, info.nFileIndexLow);
  saved.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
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

// Whether the archive's name still leads to the file that was opened, as it
// was then; checked right before the copy takes its place.
ErrorCode ArchiveAsOpened(const std::string& path, const SavedAttributes& saved) {
  const File file = FileOf(CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.IsOpen()) return LastCode();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(Handle(file), &info)) return LastCode();
  SavedAttributes now;
  TakeStamp(info, now);
  const bool same = now.volume == saved.volume && now.fileId == saved.fileId &&
                    now.size == saved.size && now.modified == saved.modified;
  return same ? kErrorSuccess : kErrorSharingViolation;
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

void native::RestoreArchiveAttributes(const std::string& path, const SavedAttributes& saved) {
  SetFileAttributesA(path.c_str(), saved.word);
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

void native::RemoveCopy(const File&, const std::string& path) { DeleteFileA(path.c_str()); }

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

ErrorCode CommitCopy(TempCopy& copy, const OpenedArchive& archive) {
  const std::string& archivePath = archive.path();
  const SavedAttributes& saved = archive.saved();
  ErrorCode code = Flushed(copy.file_);
  if (code != kErrorSuccess) return code;
  // A copy that cannot take the archive's rights where it lies (a temporary
  // folder on a volume without them) goes beside the archive like one on
  // another volume.
  code = GiveArchiveRights(archivePath, copy.path_);
  if (code != kErrorSuccess) return copy.beside_ ? code : Elsewhere(copy.file_, copy.path_);
  code = ArchiveAsOpened(archivePath, saved);
  if (code != kErrorSuccess) return code;
  if (!MoveFileExA(copy.path_.c_str(), archivePath.c_str(), kReplaceFlags)) {
    code = LastCode();
    if (code == ERROR_NOT_SAME_DEVICE && !copy.beside_) return Elsewhere(copy.file_, copy.path_);
    return code;
  }
  copy.MarkCommitted();
  SetFileAttributesA(archivePath.c_str(), saved.word);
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
