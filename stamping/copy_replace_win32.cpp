// The commit of the copy on Windows: the archive's rights, a flush, and one
// rename over the archive in its held folder while the archive, checked to
// be the one that was opened, is held against every other change.
#include <windows.h>

#include <aclapi.h>  // needs windows.h first
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "commit_hook.h"
#include "file_system_win32.h"
#include "text_encoding_wide.h"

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

// The access rights of a file: its DACL, or none on a volume that keeps no
// rights (FAT).
struct Rights {
  Rights() = default;
  Rights(const Rights&) = delete;
  Rights& operator=(const Rights&) = delete;
  ~Rights() { LocalFree(descriptor); }

  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
};

ErrorCode RightsOf(HANDLE file, Rights& rights) {
  const DWORD code = GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                     nullptr, &rights.list, nullptr, &rights.descriptor);
  if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION) return kErrorSuccess;
  return static_cast<ErrorCode>(code);
}

bool SameList(const ACL* one, const ACL* other) {
  if (one == nullptr || other == nullptr) return one == other;
  return one->AclSize == other->AclSize && std::memcmp(one, other, one->AclSize) == 0;
}

// Wine makes the rights of a file that was never given any up from its
// Unix mode (full access for the system account in front, then the owner's
// rights, then everybody's), and turns such rights given back into a wider
// mode: the group gets the owner's rights, and reading brings executing.
// That widens nothing only where everybody may do what the owner may.
bool WineWouldWiden(const ACL* list) {
  const HMODULE system = GetModuleHandleW(L"ntdll.dll");
  if (list == nullptr || system == nullptr ||
      GetProcAddress(system, "wine_get_version") == nullptr) {
    return false;
  }
  unsigned char systemSid[SECURITY_MAX_SID_SIZE];
  unsigned char everybodySid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof systemSid;
  DWORD everybodySize = sizeof everybodySid;
  if (!CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &size) ||
      !CreateWellKnownSid(WinWorldSid, nullptr, everybodySid, &everybodySize)) {
    return false;
  }
  constexpr DWORD kReadWrite = FILE_READ_DATA | FILE_WRITE_DATA;
  DWORD owner = 0;
  DWORD everybody = 0;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(const_cast<ACL*>(list), i, &entry)) return false;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) return false;  // given, not made up
    PSID sid = &ace->SidStart;
    const bool isSystem = EqualSid(sid, systemSid);
    if (i == 0 && !isSystem) return false;
    if (isSystem) continue;
    (EqualSid(sid, everybodySid) ? everybody : owner) |= ace->Mask & kReadWrite;
  }
  return owner != everybody;
}

// The copy gets the archive's access rights before it takes the archive's
// place: a file moved within a volume keeps its own, which for the copy are
// those of the temporary folder. Rights that the copy has already are not
// given again, so that a mode made up into rights is never widened (0644
// became 0775 under wine); rights that wine could only widen are refused
// (50): nobody may read the archive who could not before. `copyRefused`
// tells when the copy could not take rights where it lies.
ErrorCode GiveArchiveRights(HANDLE archive, HANDLE copy, bool& copyRefused) {
  Rights archiveRights;
  ErrorCode code = RightsOf(archive, archiveRights);
  if (code != kErrorSuccess || archiveRights.descriptor == nullptr) return code;
  Rights copyRights;
  code = RightsOf(copy, copyRights);
  if (code != kErrorSuccess) return code;
  if (copyRights.descriptor != nullptr && SameList(archiveRights.list, copyRights.list)) {
    return kErrorSuccess;
  }
  if (WineWouldWiden(archiveRights.list)) return kErrorNotSupported;
  const DWORD given = SetSecurityInfo(copy, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, archiveRights.list, nullptr);
  copyRefused = given != ERROR_SUCCESS;
  return static_cast<ErrorCode>(given);
}

ErrorCode NativeCode(NTSTATUS status) {
  return status >= 0 ? kErrorSuccess : static_cast<ErrorCode>(RtlNtStatusToDosError(status));
}

// The archive under its name in the held folder, opened without following a
// link and held so that nobody else may write, remove or replace it until
// the rename.
ErrorCode HoldArchive(const File& folder, const std::wstring& name, File& held) {
  return win32::OpenInFolder(Handle(folder), name, GENERIC_READ | READ_CONTROL, FILE_SHARE_READ,
                             FILE_OPEN, 0, held);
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
// replaces no open file. The copy takes the archive's rights on the way;
// where it cannot, `rightsRefused` tells.
ErrorCode PlaceChecked(const File& copy, const OpenedArchive& archive, bool& rightsRefused) {
  const std::wstring name = win32::WideKept(archive.name());
  ErrorCode code = kErrorSuccess;
  {
    File held;
    code = HoldArchive(archive.folder(), name, held);
    if (code == kErrorSuccess) code = HeldAsOpened(held, archive.saved());
    if (code == kErrorSuccess) code = GiveArchiveRights(Handle(held), Handle(copy), rightsRefused);
    if (code == kErrorSuccess && commitHook != nullptr) commitHook(commitHookContext);
  }
  return code == kErrorSuccess ? RenameInto(copy, archive.folder(), name) : code;
}

// The complete copy, closed, opened again for its rename; it must still be
// the file that was written. A copy beside the archive is named relative to
// the archive's folder.
ErrorCode OpenForRename(const File& folder, const std::string& path, const FileIdentity& written,
                        File& copy) {
  constexpr DWORD kAccess = DELETE | GENERIC_WRITE | WRITE_DAC;
  ErrorCode code = kErrorSuccess;
  if (folder.IsOpen()) {
    code = win32::OpenInFolder(Handle(folder), NativeToWide(path), kAccess, 0, FILE_OPEN,
                               FILE_NON_DIRECTORY_FILE, copy);
  } else {
    copy = FileOf(CreateFileW(win32::LongPath(path).c_str(), kAccess, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!copy.IsOpen()) code = LastCode();
  }
  if (code != kErrorSuccess) return code;
  FileIdentity now;
  code = IdentityOf(Handle(copy), now);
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
  file = FileOf(CreateFileW(win32::LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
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
  FileIdentity written;
  ErrorCode code = IdentityOf(Handle(copy.file_), written);
  if (code == kErrorSuccess) code = Flushed(copy.file_);
  if (code != kErrorSuccess) return code;
  File placing;
  bool rightsRefused = false;
  code = OpenForRename(copy.folder_, copy.path_, written, placing);
  if (code == kErrorSuccess) code = PlaceChecked(placing, archive, rightsRefused);
  if (code != kErrorSuccess) {
    placing.Close();
    // A copy that cannot take the archive's rights where it lies (a
    // temporary folder on a volume without them) goes beside the archive
    // like one on another volume.
    const bool elsewhere = code == kErrorNotSameDevice || rightsRefused;
    if (elsewhere && !copy.beside_) return Elsewhere(copy.file_, copy.path_);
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
