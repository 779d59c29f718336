// RunNotes: what a run tells beside its Report, for a front end that has a
// place for it (zelvora-cli's standard error; the windows have none).
#pragma once

#include <cstdint>
#include <string>

class RunNotes {
 public:
  virtual ~RunNotes() = default;

  // An archive with more than one name (hard links) that the run stamps, or
  // would stamp: its copy takes this name only, and the other names keep the
  // archive as it was.
  virtual void ArchiveWithOtherNames(const std::string& path, std::uint32_t links) = 0;

  // A hidden copy of this program's that other names lead to: it is never
  // removed, since it is more than a leftover.
  virtual void HiddenCopyWithOtherNames(const std::string& path) = 0;
};

// The notes of the run in progress; nullptr when nobody listens.
extern RunNotes* CurrentRunNotes;

void NoteArchiveWithOtherNames(const std::string& path, std::uint32_t links);
void NoteHiddenCopyWithOtherNames(const std::string& path);
