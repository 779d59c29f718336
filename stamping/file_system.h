// The file operations that the comment writer and the folder walk rely on.
//
// This header is the only border between the stamping core and the operating
// system: the *_posix.cpp files implement it for Linux, the *_win32.cpp
// files for 32-bit Windows. Every operation that can fail returns its error number
// in the Windows numbering (error_numbers.h), 0 for success, so that Report
// lines read the same everywhere. Handles close themselves, and a copy that
// was not committed removes itself.
#pragma once

#include <cstdint>
#include <string>

#include "error_numbers.h"

namespace platform {

class Folder;

// Attribute bits of a listing entry (folder_listing.h), in the Windows
// numbering.
enum : std::uint32_t {
  kAttributeDirectory = 16,
  kAttributeReparsePoint = 1024,  // a symbolic link or junction: never followed
};

// The path separator of native paths, and whether a character closes the
// prefix of a path (the folder part in front of an entry's name).
char PathSeparator();
bool EndsPathPrefix(char c);

// The system's temporary folder with its closing separator, or "" when the
// system cannot tell.
std::string TempFolder();

// An open file: a descriptor on POSIX, a HANDLE on Windows. It closes itself
// when it goes; Close() closes it earlier and tells whether that worked.
class File {
 public:
  using Native = std::intptr_t;
  static constexpr Native kNone = -1;

  File() = default;
  explicit File(Native native) : native_(native) {}
  File(File&& other) noexcept : native_(other.Release()) {}
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool IsOpen() const { return native_ != kNone; }
  Native native() const { return native_; }
  ErrorCode Close();

 private:
  Native Release() {
    const Native native = native_;
    native_ = kNone;
    return native;
  }

  Native native_ = kNone;
};

// Size, block transfer and rewinding of an open file.
ErrorCode FileSize(const File& file, std::uint64_t& size);
ErrorCode ReadBlock(const File& file, unsigned char* buffer, std::uint32_t wanted,
                    std::uint32_t& got);
ErrorCode WriteBlock(const File& file, const unsigned char* data, std::uint32_t count,
                     std::uint32_t& written);
// Reads at `offset` without moving the position that ReadBlock reads from.
ErrorCode ReadBlockAt(const File& file, std::uint64_t offset, unsigned char* buffer,
                      std::uint32_t wanted, std::uint32_t& got);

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
  std::uint32_t links = 1;         // names of the file: its copy takes one of them
};

// An archive open for its copy. When it goes it closes its file and, on
// Windows, gives the archive back the attributes that the open cleared.
class OpenedArchive {
 public:
  OpenedArchive() = default;
  OpenedArchive(const OpenedArchive&) = delete;
  OpenedArchive& operator=(const OpenedArchive&) = delete;
  ~OpenedArchive();

  const std::string& path() const { return path_; }
  File& file() { return file_; }
  const File& file() const { return file_; }
  const SavedAttributes& saved() const { return saved_; }
  // POSIX: the archive's folder, opened without following a link, and the
  // archive's name in it. Every later step acts relative to that folder, so
  // a folder swapped for a link meanwhile leads nowhere else.
  const File& folder() const { return folder_; }
  const std::string& name() const { return name_; }
  // The archive's file and the run's claim on it close now; what was saved
  // of it stays. POSIX uses it right before a copy is renamed over a name
  // that a file system (an SMB share) renames only while neither file is
  // open.
  void CloseFile() const {
    file_.Close();
    claim_.Close();
  }

 private:
  friend ErrorCode OpenArchive(const std::string& path, OpenedArchive& archive,
                               const Folder* holder);
  friend ErrorCode OpenArchiveToInspect(const std::string& path, OpenedArchive& archive,
                                        const Folder* holder);
  friend ErrorCode OpenArchiveUnclaimed(const std::string& path, OpenedArchive& archive,
                                        const Folder* holder);
  friend ErrorCode ClaimOpenedArchive(OpenedArchive& archive, const Folder* holder);

  std::string path_;   // set once the open succeeded
  mutable File file_;  // closed early only by CloseFile
  SavedAttributes saved_;
  File folder_;
  std::string name_;
  mutable File claim_;  // POSIX: the run's claim on the archive (live_run_marks_posix.h)
};

// Opens an existing archive for the copy and saves its attributes first.
// Refuses links (1921), folders (5), anything else that is not a regular file
// (1920, never opened on POSIX) and, on POSIX, an archive that the user may
// neither write nor own (5); gives 33 while another run holds its claim on
// the archive (live_run_marks_posix.h). On Windows the
// archive carries the archive attribute alone while it is open (read-only,
// hidden and system cleared), as the replace needs; a failed open sets the
// saved word back. POSIX opens it for reading only and never changes it.
// `holder`, when given, is the walk's open folder that lists the archive: on
// POSIX the archive is then opened and replaced relative to it, so a folder
// swapped for a link after it was listed leads nowhere else, and a path
// longer than the system takes is no obstacle. Windows opens it by its exact
// wide path (in the \\?\ form, so no length limit applies), through the
// walk's folder that listed it, and holds that folder until the commit.
ErrorCode OpenArchive(const std::string& path, OpenedArchive& archive,
                      const Folder* holder = nullptr);

// Opens an archive as OpenArchive does, with the same refusals, but without
// its claim: enough to read its end record and decide what becomes of it.
// On POSIX the walk's folder `holder` is not held meanwhile. An archive that
// is to be copied is claimed next (ClaimOpenedArchive); one whose bytes stay
// as they are costs no more. Windows opens it as OpenArchive does.
ErrorCode OpenArchiveUnclaimed(const std::string& path, OpenedArchive& archive,
                               const Folder* holder = nullptr);

// Claims an archive opened by OpenArchiveUnclaimed for its copy, with the
// same `holder`: on POSIX the archive's folder is held from now on, the claim
// taken (live_run_marks_posix.h) and the name checked to lead still to the
// file opened. 33 while another run holds the claim, or when the name leads
// elsewhere by now: the archive is then opened and looked at again. Nothing
// to claim on Windows, whose open keeps others out already.
ErrorCode ClaimOpenedArchive(OpenedArchive& archive, const Folder* holder = nullptr);

// Gives an open copy the modification time (on Windows the last write time)
// that the archive had when it was opened; called after the copy's last write.
ErrorCode KeepModifiedTime(const File& copy, const SavedAttributes& saved);

// Opens an archive as OpenArchive does, with the same refusals, but changes
// nothing, not even for the time it is open: for a run that only tells what
// it would do. On Windows a read-only archive is opened for reading alone,
// and path() stays empty, as there is nothing to give back.
ErrorCode OpenArchiveToInspect(const std::string& path, OpenedArchive& archive,
                               const Folder* holder = nullptr);

// The copy that takes an archive's place, in the replace steps:
//   create     CreateCopyBeside (in the archive's folder; POSIX) or, where the
//              platform has no such copy, CreateTempCopy (in the temporary
//              folder; Windows), with CreateCopyBeside as the second copy when
//              that one cannot take the archive's place;
//   fill       WriteBlock on file(), then CarryAttributes;
//   commit     CommitCopy: the copy takes the archive's place;
//   roll back  RollBack(), or the copy going out of scope uncommitted: the
//              file is closed and removed, and the archive is untouched.
// Who makes a commit durable (CommitCopy).
enum class CommitSyncs { Own, Caller };

struct ReplacedArchive;

class TempCopy {
 public:
  TempCopy() = default;
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  ~TempCopy() { RollBack(); }

  File& file() { return file_; }
  // The copy's name; "" while it has none (an unnamed copy beside the archive).
  const std::string& path() const { return path_; }
  bool committed() const { return committed_; }
  // A file of this copy's that could not be removed once the copy had taken
  // the archive's place (the replaced archive, or the first copy of two);
  // "" when none.
  const std::string& leftover() const { return leftover_; }
  void RollBack();

 private:
  friend ErrorCode CreateTempCopy(const std::string& path, TempCopy& copy);
  friend ErrorCode CreateCopyBeside(const OpenedArchive& archive, TempCopy& copy);
  friend ErrorCode CommitCopy(TempCopy& copy, const OpenedArchive& archive, CommitSyncs syncs);
  friend ErrorCode NameCopyBeside(TempCopy& copy);
  friend ErrorCode SyncCopy(TempCopy& copy);
  friend ErrorCode CompleteCommit(TempCopy& copy, const OpenedArchive& archive,
                                  ErrorCode folderSync);
  friend ErrorCode CarryAttributes(const OpenedArchive& archive, TempCopy& copy);
  friend ErrorCode CompleteCommitLeavingOld(TempCopy& copy, const OpenedArchive& archive,
                                            ErrorCode folderSync, ReplacedArchive& old);

  // Rolls back what the copy held and starts it afresh.
  void Start(bool beside);
  // The copy took the archive's place: its name is the archive's now.
  void MarkCommitted();

  File file_;
  File folder_;       // POSIX: the folder that `path_` is relative to
  std::string path_;  // "" while the copy has no name
  bool beside_ = false;
  bool committed_ = false;
  bool archiveHadNoAttributes_ = false;  // POSIX: no extended attribute to carry
  std::string leftover_;
};

// Creates the copy under `path`, readable by its owner only. Never opens,
// follows or replaces an existing file or link: a name that exists gives 80.
ErrorCode CreateTempCopy(const std::string& path, TempCopy& copy);

// Creates the copy in the archive's folder, readable by its owner only:
// where the file system allows, without a name until its commit, so that
// nobody can open it by name and a kill leaves nothing; otherwise under a
// hidden name of its own (temp_names.h); a name that exists is passed over,
// never replaced.
ErrorCode CreateCopyBeside(const OpenedArchive& archive, TempCopy& copy);

// Whether the first copy of an archive goes beside it (POSIX: no name in a
// temporary folder that others may write is ever used) or into the
// temporary folder (Windows).
bool FirstCopyGoesBeside();

// Gives the complete copy what the archive has besides its bytes, before it
// takes the archive's place: on POSIX owner, group, mode, extended
// attributes and ACLs, read from the open archive (nothing on Windows, whose
// commit gives the copy the archive's rights). Fails, so that the archive
// stays as it is, when the copy's file system cannot carry one of them.
ErrorCode CarryAttributes(const OpenedArchive& archive, TempCopy& copy);

// Puts the complete copy in the archive's place, atomically, and makes that
// durable before it returns 0: the copy is flushed to disk and takes the
// archive's name in one step that also checks what it replaced (on POSIX an
// exchange of the two names in the archive's folder, undone when what came
// out is not the archive as it was opened), then the folder is flushed. When
// the archive was changed, replaced or removed since it was opened, nothing
// is replaced: 32, or 2 when it is gone. 17 when a copy in the temporary
// folder cannot take the archive's place from where it lies (another volume,
// or on POSIX always, since others may swap names there): it is then open
// for reading from its start, so that a copy beside the archive can be made
// of it. On failure the archive keeps its content and the copy stays to be
// rolled back.
//
// With CommitSyncs::Caller the copy was made durable with SyncCopy before,
// and CommitCopy stops once the archive's name leads to the copy: the old
// archive waits under the copy's name until the caller has synced the
// folder (SyncArchiveFolder) and calls CompleteCommit. Copies committed
// together share those syncs (commit_batch.h).
ErrorCode CommitCopy(TempCopy& copy, const OpenedArchive& archive,
                     CommitSyncs syncs = CommitSyncs::Own);

// POSIX: gives an unnamed copy beside its archive its hidden name there, as
// CommitCopy would right before the copy takes the archive's place: copies
// committed together are named in any order, and then take their places
// in the walk's order. A copy with a name already keeps it.
ErrorCode NameCopyBeside(TempCopy& copy);

// Ends a commit made with CommitSyncs::Caller: with the folder synced
// (`folderSync` 0) the old archive goes and the copy counts as committed;
// otherwise the old archive takes its name back, the copy stays to be
// rolled back, and the result is `folderSync`.
ErrorCode CompleteCommit(TempCopy& copy, const OpenedArchive& archive, ErrorCode folderSync);

// POSIX: the old archive of a completed commit, under the hidden name it
// waits in (`name` "" when nothing waits), so that it can go after its
// archive has counted, off the way to the next archive.
struct ReplacedArchive {
  File folder;
  std::string name;
  std::string path;  // the whole path of the hidden name, for the leftover note
};

// CompleteCommit, but the old archive stays in `old` for
// RemoveReplacedArchive.
ErrorCode CompleteCommitLeavingOld(TempCopy& copy, const OpenedArchive& archive,
                                   ErrorCode folderSync, ReplacedArchive& old);

// Removes the old archive; false when it stays, under `old.path`.
bool RemoveReplacedArchive(ReplacedArchive& old);

// The copy's bytes on disk (POSIX fsync, Windows FlushFileBuffers).
ErrorCode SyncCopy(TempCopy& copy);

// The archive's folder on disk, with the names that changed in it; nothing
// to do on Windows, whose move writes through.
ErrorCode SyncArchiveFolder(const OpenedArchive& archive);

// Removes a file.
ErrorCode RemoveFile(const std::string& path);

// What a path names, without following a link at its end. When it cannot
// tell (Missing), `error` receives why: 2 or 3 when nothing is there.
enum class PathKind { Missing, Folder, File, Link, Other };
PathKind ClassifyPath(const std::string& path, ErrorCode* error = nullptr);

}  // namespace platform
