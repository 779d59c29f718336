// The file operations that the comment writer and the folder walk rely on.
//
// This header is the only border between the stamping core and the operating
// system: file_system_posix.cpp implements it for Linux, file_system_win32.cpp
// for 32-bit Windows. Failures are reported as Windows error numbers on every
// platform (0 is success), so that Report lines read the same everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using ErrorCode = std::int32_t;

// Windows error numbers used by the core and its tests.
enum : ErrorCode {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorSharingViolation = 32,
  kErrorHandleDiskFull = 39,
  kErrorFileExists = 80,
  kErrorDiskFull = 112,
  kErrorFilenameTooLong = 206,
  kErrorCantResolveFilename = 1921,  // a link that must not be followed
};

// Attribute bits of a listing entry, in the Windows numbering.
enum : std::uint32_t {
  kAttributeDirectory = 16,
  kAttributeReparsePoint = 1024,  // a symbolic link or junction: never followed
};

// The path separator of native paths, and whether a character closes the
// prefix of a path (the folder part in front of an entry's name).
char PathSeparator();
bool EndsPathPrefix(char c);

// What the writer saves of an archive before copying it and gives back to the
// copy. On Windows `word` is the attribute word; on POSIX it is the mode, and
// owner and group come with it.
struct SavedAttributes {
  std::uint32_t word = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  // The archive as it was opened. Its copy takes its place only while the
  // name still leads to that same, unchanged file: a new version that another
  // program saved, bytes it appended, or a removal are never undone.
  std::uint64_t volume = 0;
  std::uint64_t fileId = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t statusChanged = 0;  // POSIX only: no program can set it back
};

// An open file. `value` is a descriptor on POSIX and a HANDLE on Windows.
struct FileHandle {
  std::intptr_t value = -1;
  bool IsOpen() const { return value != -1; }
};

// The error number of the last failed operation of this layer on this thread.
ErrorCode LastError();

// The system's temporary folder with its closing separator, or "" when the
// system cannot tell.
std::string TempFolder();

// Opens an existing archive for the copy and saves its attributes first.
// Refuses links (1921), anything that is not a regular file (5) and, on POSIX,
// an archive that the user may neither write nor own (5). On Windows the
// archive carries the archive attribute alone while it is open (read-only,
// hidden and system cleared), as the replace needs; a failed open sets the
// saved word back. POSIX opens it for reading only and never changes it.
ErrorCode OpenArchive(const std::string& path, FileHandle& archive, SavedAttributes& saved);

// Sets the saved attributes back on an archive that keeps its content
// (Windows; nothing to do on POSIX).
void RestoreArchiveAttributes(const std::string& path, const SavedAttributes& saved);

// Creates a new file readable by its owner only. Never opens, follows or
// replaces an existing file or link: a name that exists gives 80.
ErrorCode CreateNewFile(const std::string& path, FileHandle& file);

// Size, block transfer and close; false on failure, with LastError() set.
bool FileSize(FileHandle file, std::uint64_t& size);
bool ReadBlock(FileHandle file, unsigned char* buffer, std::uint32_t wanted, std::uint32_t& got);
bool WriteBlock(FileHandle file, const unsigned char* data, std::uint32_t count,
                std::uint32_t& written);
bool CloseFile(FileHandle& file);

// Puts the complete temporary copy in the archive's place, atomically: the
// saved attributes are given to the copy (on Windows, to the archive once the
// copy is in place), the copy is flushed to disk and then
// takes the archive's name in one step. When the temporary folder lies on
// another volume the copy is first copied to a new file beside the archive.
// When the archive was changed, replaced or removed since it was opened, the
// copy is dropped: 32, or 2 when it is gone. Closes `temp` in every case. On
// failure the archive keeps its content and the error number is returned; `tempConsumed` tells
// whether the temporary file no longer exists under `tempPath`.
ErrorCode PutCopyInPlace(FileHandle& temp, const std::string& tempPath,
                         const std::string& archivePath, const SavedAttributes& saved,
                         bool& tempConsumed, const std::function<void()>& betweenBlocks = {});

// Removes a file; false when it could not be removed.
bool RemoveFile(const std::string& path);

// One listing entry: one path component and its attribute bits.
struct ListingEntry {
  std::string name;
  std::uint32_t attributes = 0;
};

// An open listing; its platform state stays inside the implementation.
struct Listing {
  void* state = nullptr;
  bool IsOpen() const { return state != nullptr; }
};

// Opens a listing. With `contents` true, `path` is a folder with its closing
// separator and its entries are listed (path + "*.*" on Windows); with
// `contents` false the one entry `path`
// itself is listed, as seen from its parent. Returns false when nothing can be
// listed; otherwise `first` holds the first entry.
bool OpenListing(const std::string& path, bool contents, Listing& listing, ListingEntry& first);
// Fetches the next entry; false at the end and on any error.
bool NextEntry(Listing& listing, ListingEntry& entry);
void CloseListing(Listing& listing);

// What a path names, without following a link at its end.
enum class PathKind { Missing, Folder, File, Link, Other };
PathKind ClassifyPath(const std::string& path);

}  // namespace platform
