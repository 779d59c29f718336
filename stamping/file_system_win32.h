// Helpers that the Windows parts of the file layer share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "file_system.h"
#include "folder_listing.h"

namespace platform::win32 {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The error number of the call that failed last.
inline ErrorCode LastCode() { return static_cast<ErrorCode>(GetLastError()); }

inline HANDLE Handle(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }
inline File FileOf(HANDLE handle) { return File(reinterpret_cast<File::Native>(handle)); }

inline std::uint64_t Join(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The handle must be an ordinary file on disk, not a device, a folder or a
// link put in the archive's place since its attributes were read; `saved`
// receives its identity, size and last write time.
ErrorCode CheckOrdinaryFile(HANDLE file, SavedAttributes& saved);

inline bool SameFile(const SavedAttributes& now, const SavedAttributes& saved) {
  return now.volume == saved.volume && now.fileId == saved.fileId;
}

// Saves the attribute word of a path that may be opened as an archive: no
// link, no folder.
ErrorCode SaveArchiveAttributes(const std::wstring& path, SavedAttributes& saved);

// The path that the wide calls take for a native path: complete, and for a
// drive or a share (\\server\share\...) in the \\?\ form that no length
// limit applies to. "" stays "".
std::wstring LongPath(const std::string& native);

// The path of the entry `name` of an open folder of the walk, exactly as
// the system names it: a name that Windows-1254 cannot show (its listing
// gave it with a replacement character) leads to the entry it was listed for.
std::wstring EntryPath(const Folder& folder, const std::string& name);

// The exact wide path of an archive named by its native path, through the
// walk's folder that listed it when there is one.
std::wstring ArchivePath(const std::string& path, const Folder* holder);

// The handle of an open folder of the walk.
HANDLE FolderHandle(const Folder& folder);

// The folder part of a wide path with its closing separator, and the rest.
std::wstring::size_type NameStart(const std::wstring& path);

// A path as the wide calls open a folder: no closing separator but at a
// drive's root.
std::wstring FolderToOpen(std::wstring path);

// Opens `name` in an open folder, as NtCreateFile does: no length limit,
// and the folder stays the one that was opened whatever happens to paths.
ErrorCode OpenInFolder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                       ULONG disposition, ULONG options, File& file);

// Wide text kept in a std::string without loss (its UTF-16 units as they
// are, since a name may hold what no other encoding takes), and back.
std::string KeptWide(const std::wstring& wide);
std::wstring WideKept(const std::string& kept);

// Gives a file the settable bits of a saved attribute word.
void GiveAttributeWord(HANDLE file, DWORD word);

// The archive's folder with its closing separator ("" for a bare name).
std::string FolderPrefixOf(const std::string& path);

}  // namespace platform::win32
