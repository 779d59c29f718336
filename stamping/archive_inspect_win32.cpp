// Looking at an archive without changing it, on Windows: the open of a run
// that only tells what it would do, reads at an offset, and the last write
// time that a copy keeps.
#include "file_system_win32.h"

namespace platform {

using win32::FileOf;
using win32::Handle;
using win32::LastCode;

ErrorCode OpenArchiveToInspect(const std::string& nativePath, OpenedArchive& archive,
                               const Folder* holder) {
  const std::wstring path = win32::ArchivePath(nativePath, holder);
  SavedAttributes saved;
  const ErrorCode refusal = win32::SaveArchiveAttributes(path, saved);
  if (refusal != kErrorSuccess) return refusal;
  // The copy would clear read-only first; without that, write access is
  // asked only where the open for the copy would get it.
  const DWORD access = (saved.word & FILE_ATTRIBUTE_READONLY) ? GENERIC_READ : win32::kReadWrite;
  File file =
      FileOf(CreateFileW(path.c_str(), access, win32::kShareReadWrite, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  const ErrorCode code = file.IsOpen() ? win32::CheckOrdinaryFile(Handle(file), saved) : LastCode();
  if (code != kErrorSuccess) return code;
  archive.file_ = std::move(file);
  archive.saved_ = saved;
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

ErrorCode KeepModifiedTime(const File& copy, const SavedAttributes& saved) {
  const auto time = static_cast<std::uint64_t>(saved.modified);
  FILETIME lastWrite;
  lastWrite.dwLowDateTime = static_cast<DWORD>(time & 0xFFFFFFFF);
  lastWrite.dwHighDateTime = static_cast<DWORD>(time >> 32);
  return SetFileTime(Handle(copy), nullptr, nullptr, &lastWrite) ? kErrorSuccess : LastCode();
}

}  // namespace platform
