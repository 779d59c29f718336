/*
 * Passes each note on to the current listener and drops it when there is none, so callers need no
 * check of their own.
 */
#include "run_notes.h"

RunNotes* CurrentRunNotes = nullptr;

void NoteArchiveWithOtherNames(const std::string& path, std::uint32_t links) {
  if (CurrentRunNotes != nullptr) CurrentRunNotes->ArchiveWithOtherNames(path, links);
}

void NoteHiddenCopyWithOtherNames(const std::string& path) {
  if (CurrentRunNotes != nullptr) CurrentRunNotes->HiddenCopyWithOtherNames(path);
}
