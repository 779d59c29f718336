// The file layer on 32-bit Windows: the ANSI calls of the Win32 API.
#include <windows.h>

#include <vector>

#include "file_system.h"

namespace platform {
namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kReplaceFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
constexpr DWORD kCopyBlock = 1 << 17;
constexpr unsigned kBesideNameAttempts = 100;

thread_local ErrorCode lastError = kErrorSuccess;

bool Fail() {
  lastError = static_cast<ErrorCode>(GetLastError());
  return false;
}

ErrorCode FailCode() {
  Fail();
  return lastError;
}

ErrorCode Refuse(ErrorCode code) {
  lastError = code;
  return code;
}

HANDLE Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file.value); }
std::intptr_t Value(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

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
  if (!GetFileInformationByHandle(file, &info)) return FailCode();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return kErrorCantResolveFilename;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return kErrorAccessDenied;
  TakeStamp(info, saved);
  return kErrorSuccess;
}

// Whether the archive's name still leads to the file that was opened, as it
// was then; checked right before the copy takes its place.
ErrorCode ArchiveAsOpened(const std::string& path, const SavedAttributes& saved) {
  const HANDLE file = CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailCode();
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(file, &info);
  const ErrorCode code = known ? kErrorSuccess : FailCode();
  CloseHandle(file);
  if (!known) return code;
  SavedAttributes now;
  TakeStamp(info, now);
  const bool same = now.volume == saved.volume && now.fileId == saved.fileId &&
                    now.size == saved.size && now.modified == saved.modified;
  return Refuse(same ? kErrorSuccess : kErrorSharingViolation);
}

bool WriteAll(HANDLE file, const unsigned char* data, DWORD count, DWORD& written) {
  written = 0;
  while (written < count) {
    DWORD n = 0;
    if (!WriteFile(file, data + written, count - written, &n, nullptr)) return false;
    if (n == 0) break;
    written += n;
  }
  return true;
}

bool CopyContents(HANDLE from, HANDLE to, const std::function<void()>& betweenBlocks) {
  std::vector<unsigned char> buffer(kCopyBlock);
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(from, buffer.data(), kCopyBlock, &n, nullptr)) return false;
    if (n == 0) return true;
    DWORD written = 0;
    if (!WriteAll(to, buffer.data(), n, written)) return false;
    if (written != n) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    if (betweenBlocks) betweenBlocks();
  }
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
    return FailCode();
  }
  return kErrorSuccess;
}

// The archive's folder with its closing separator ("" for a bare name).
std::string FolderPrefixOf(const std::string& path) {
  const std::size_t end = path.find_last_of("\\:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// A new file in the archive's folder, never replacing another. Its name is
// short, so that it fits wherever the archive's own name fits.
HANDLE CreateBeside(const std::string& archivePath, std::string& besidePath) {
  const std::string folder = FolderPrefixOf(archivePath);
  for (unsigned attempt = 0; attempt < kBesideNameAttempts; ++attempt) {
    besidePath = folder + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) +
                 "-VEXA.temp";
    const HANDLE file = CreateFileA(besidePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

// Across volumes no move replaces the archive in one step: the copy goes to a
// new file beside the archive first, is flushed there and then takes its place.
ErrorCode ReplaceThroughCopyBeside(const std::string& tempPath, const std::string& archivePath,
                                   const SavedAttributes& saved,
                                   const std::function<void()>& betweenBlocks) {
  const HANDLE from = CreateFileA(tempPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (from == INVALID_HANDLE_VALUE) return FailCode();
  std::string besidePath;
  const HANDLE to = CreateBeside(archivePath, besidePath);
  if (to == INVALID_HANDLE_VALUE) {
    const ErrorCode code = FailCode();
    CloseHandle(from);
    return code;
  }
  const bool copied = CopyContents(from, to, betweenBlocks) && FlushFileBuffers(to);
  ErrorCode code = copied ? kErrorSuccess : FailCode();
  if (!CloseHandle(to) && code == kErrorSuccess) code = FailCode();
  CloseHandle(from);
  if (code == kErrorSuccess) code = GiveArchiveRights(archivePath, besidePath);
  if (code == kErrorSuccess) code = ArchiveAsOpened(archivePath, saved);
  if (code == kErrorSuccess &&
      !MoveFileExA(besidePath.c_str(), archivePath.c_str(), kReplaceFlags)) {
    code = FailCode();
  }
  if (code != kErrorSuccess) DeleteFileA(besidePath.c_str());
  return Refuse(code);
}

void FillEntry(const WIN32_FIND_DATAA& data, ListingEntry& entry) {
  entry.name = data.cFileName;
  entry.attributes = data.dwFileAttributes;
}

}  // namespace

char PathSeparator() { return '\\'; }
bool EndsPathPrefix(char c) { return c == '\\' || c == ':'; }

ErrorCode LastError() { return lastError; }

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

ErrorCode OpenArchive(const std::string& path, FileHandle& archive, SavedAttributes& saved) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailCode();
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return Refuse(kErrorCantResolveFilename);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Refuse(kErrorAccessDenied);
  saved.word = attributes;

  // Read-only, hidden and system are cleared for the time of the copy, so
  // that nothing keeps the copy from taking the archive's place.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  // Nothing is ever written through this handle. Asking for write access
  // with sharing for reading and writing is how Windows refuses an archive
  // that another program holds without sharing (32) or that may not be
  // written (5), before anything is copied.
  const HANDLE file = CreateFileA(
      path.c_str(), kReadWrite, kShareReadWrite, nullptr, OPEN_EXISTING,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  const ErrorCode code = file == INVALID_HANDLE_VALUE ? FailCode() : CheckOrdinaryFile(file, saved);
  if (code != kErrorSuccess) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    SetFileAttributesA(path.c_str(), attributes);
    return Refuse(code);
  }
  archive.value = Value(file);
  return kErrorSuccess;
}

void RestoreArchiveAttributes(const std::string& path, const SavedAttributes& saved) {
  SetFileAttributesA(path.c_str(), saved.word);
}

ErrorCode CreateNewFile(const std::string& path, FileHandle& file) {
  const HANDLE created = CreateFileA(path.c_str(), kReadWrite, kShareReadWrite, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) return FailCode();
  file.value = Value(created);
  return kErrorSuccess;
}

bool FileSize(FileHandle file, std::uint64_t& size) {
  DWORD high = 0;
  SetLastError(NO_ERROR);
  const DWORD low = GetFileSize(Handle(file), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return Fail();
  size = (static_cast<std::uint64_t>(high) << 32) | low;
  return true;
}

bool ReadBlock(FileHandle file, unsigned char* buffer, std::uint32_t wanted, std::uint32_t& got) {
  got = 0;
  while (got < wanted) {
    DWORD n = 0;
    if (!ReadFile(Handle(file), buffer + got, wanted - got, &n, nullptr)) return Fail();
    if (n == 0) break;
    got += n;
  }
  return true;
}

bool WriteBlock(FileHandle file, const unsigned char* data, std::uint32_t count,
                std::uint32_t& written) {
  DWORD done = 0;
  const bool ok = WriteAll(Handle(file), data, count, done);
  written = done;
  return ok || Fail();
}

bool CloseFile(FileHandle& file) {
  const HANDLE handle = Handle(file);
  file.value = -1;
  return CloseHandle(handle) || Fail();
}

ErrorCode PutCopyInPlace(FileHandle& temp, const std::string& tempPath,
                         const std::string& archivePath, const SavedAttributes& saved,
                         bool& tempConsumed, const std::function<void()>& betweenBlocks) {
  tempConsumed = false;
  const HANDLE handle = Handle(temp);
  temp.value = -1;
  ErrorCode code = FlushFileBuffers(handle) ? kErrorSuccess : FailCode();
  if (!CloseHandle(handle) && code == kErrorSuccess) code = FailCode();
  if (code != kErrorSuccess) return code;

  // A copy that cannot take the archive's rights where it lies (a temporary
  // folder on a volume without them) goes beside the archive like one on
  // another volume.
  const bool rightsGiven = GiveArchiveRights(archivePath, tempPath) == kErrorSuccess;
  if (rightsGiven && (code = ArchiveAsOpened(archivePath, saved)) != kErrorSuccess) return code;
  if (rightsGiven && MoveFileExA(tempPath.c_str(), archivePath.c_str(), kReplaceFlags)) {
    tempConsumed = true;
  } else if (!rightsGiven || GetLastError() == ERROR_NOT_SAME_DEVICE) {
    code = ReplaceThroughCopyBeside(tempPath, archivePath, saved, betweenBlocks);
  } else {
    code = FailCode();
  }
  if (code != kErrorSuccess) return code;
  SetFileAttributesA(archivePath.c_str(), saved.word);
  return kErrorSuccess;
}

bool RemoveFile(const std::string& path) { return DeleteFileA(path.c_str()) || Fail(); }

bool OpenListing(const std::string& path, bool contents, Listing& listing, ListingEntry& first) {
  const std::string pattern = contents ? path + "*.*" : path;
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return Fail();
  listing.state = find;
  FillEntry(data, first);
  return true;
}

bool NextEntry(Listing& listing, ListingEntry& entry) {
  WIN32_FIND_DATAA data;
  if (!FindNextFileA(static_cast<HANDLE>(listing.state), &data)) return Fail();
  FillEntry(data, entry);
  return true;
}

void CloseListing(Listing& listing) {
  if (listing.state == nullptr) return;
  FindClose(static_cast<HANDLE>(listing.state));
  listing.state = nullptr;
}

PathKind ClassifyPath(const std::string& path) {
  if (path.empty()) return PathKind::Missing;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
  return PathKind::File;
}

}  // namespace platform
