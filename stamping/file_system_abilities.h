// What a file system offers for putting a copy in an archive's place, and
// the commit form chosen from it. Learned once per file system of a run,
// before anything is copied there, so that an archive is copied only where
// its copy can take its place.
#pragma once

#include <cstdint>

#include "file_system.h"

namespace platform {

struct FileSystemAbilities {
  bool exchange = false;         // two names swapped in one step
  bool hardLinks = false;        // a second name for a file
  bool unnamedFiles = false;     // a file created without a name, named later
  bool renameOver = false;       // a rename that replaces the name it goes to
  bool attributes = true;        // extended attributes (user ones, ACLs) at all
  bool renamesOpenFiles = true;  // a rename over a name while both files are open
};

// The strongest commit the abilities allow:
//   Exchange    the copy and the archive swap names, checked and undone
//               unless the archive as opened came out;
//   LinkAside   the archive gets a hidden second name first, the copy is
//               renamed over its name, and the hidden name goes once the
//               folder is synced, or gives the archive its name back;
//   RenameOver  the copy is renamed over the archive's name, right after a
//               check that the name still leads to the archive as opened;
//   None        no copy can take an archive's place there.
enum class CommitForm { Exchange, LinkAside, RenameOver, None };

CommitForm CommitFormFor(const FileSystemAbilities& abilities);

// The form for the archive's file system, learned in its folder the first
// time the run meets that file system. 0 with `form` set, 50 when
// no form can work there, or the probe's own failure (a full disk, a folder
// the user may not write), which is not kept, so the next archive tries
// again.
ErrorCode CommitFormOf(const OpenedArchive& archive, CommitForm& form);
// The same, with the abilities the form was chosen from.
ErrorCode CommitFormOf(const OpenedArchive& archive, CommitForm& form,
                       FileSystemAbilities& abilities);

// Forgets every file system learned: at the start of each run, since a
// device number may name another file system by then.
void ForgetFileSystemAbilities();

// The abilities of the file system of the open folder `folder` (a
// descriptor on POSIX): known from its type for the local file systems that
// have them all, otherwise tried on hidden empty files of this run, created
// exclusively and removed at once.
ErrorCode ProbeAbilities(File::Native folder, FileSystemAbilities& abilities);

}  // namespace platform
