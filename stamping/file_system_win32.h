// Helpers that the Windows parts of the file layer share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "file_system.h"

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
ErrorCode SaveArchiveAttributes(const std::string& path, SavedAttributes& saved);

// Gives a file the settable bits of a saved attribute word.
void GiveAttributeWord(HANDLE file, DWORD word);

// The archive's folder with its closing separator ("" for a bare name).
std::string FolderPrefixOf(const std::string& path);

}  // namespace platform::win32
