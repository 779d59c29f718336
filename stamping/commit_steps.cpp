// The steps of one commit of a CommitBatch: the copies let go of their
// archives, are made durable and take their places in the walk's order, and
// each folder is synced once; a copy that found no room is filled again.
#include <algorithm>
#include <map>

#include "commit_batch_parts.h"
#include "io_error.h"

namespace {

using Committing = CommitBatch::Committing;

bool TakesPlace(const Committing& batch, std::size_t i) {
  return batch.codes[i] == platform::kErrorSuccess && batch.copies[i]->TakesPlace();
}

// The names in the walk's order; each folder keeps the copies in place for
// its sync.
void TakePlacesInOrder(Committing& batch) {
  for (std::size_t i = 0; i < batch.copies.size(); ++i) {
    if (TakesPlace(batch, i)) batch.codes[i] = batch.copies[i]->TakeArchivesPlace();
  }
  for (std::vector<std::size_t>& folder : batch.folders) {
    folder.erase(std::remove_if(folder.begin(), folder.end(),
                                [&batch](std::size_t i) { return !TakesPlace(batch, i); }),
                 folder.end());
  }
  batch.folders.erase(std::remove_if(batch.folders.begin(), batch.folders.end(),
                                     [](const std::vector<std::size_t>& f) { return f.empty(); }),
                      batch.folders.end());
}

// One sync for a folder, then each of its places kept, or given back where
// the sync failed.
void SyncFolderOf(Committing& batch, const std::vector<std::size_t>& copies) {
  const platform::ErrorCode synced = batch.copies[copies.front()]->SyncFolder();
  for (std::size_t i : copies) batch.codes[i] = batch.copies[i]->Complete(synced);
}

bool FoundNoRoom(const WaitingCopy& copy) {
  try {
    std::rethrow_exception(copy.FillFailure());
  } catch (const EInOutError& failure) {
    return failure.Code() == platform::kErrorDiskFull;
  } catch (...) {
    return false;
  }
}

std::vector<WaitingCopy*> FilledCopies(const CommitBatch::Entries& entries) {
  std::vector<WaitingCopy*> filled;
  for (const CommitBatch::Entry& entry : entries) {
    if (entry.copy && !entry.copy->FillFailure()) filled.push_back(entry.copy.get());
  }
  return filled;
}

// The run ends at the failed copy's turn, as if the walk had stopped there:
// the copies and lines after it go, unreported, and their copies roll back.
void DropAfterFailedFill(CommitBatch::Entries& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].copy || !entries[i].copy->FillFailure()) continue;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end());
    return;
  }
}

}  // namespace

std::vector<std::vector<std::size_t>> ByFolder(
    std::size_t count, const std::function<std::string(std::size_t)>& folderOf) {
  std::map<std::string, std::size_t> groupOf;
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < count; ++i) {
    const auto found = groupOf.emplace(folderOf(i), groups.size());
    if (found.second) groups.emplace_back();
    groups[found.first->second].push_back(i);
  }
  return groups;
}

// Once every fill has ended: the copies let go of their archives; the copies
// and lines after a failed fill are dropped; the rest are made durable and
// take their places in the walk's order.
CommitBatch::Committing CommitBatch::PlaceEntries(Entries& entries, const Steps& together) {
  const std::vector<WaitingCopy*> filled = FilledCopies(entries);
  together(filled.size(), [&filled](std::size_t i) { filled[i]->EndFill(); });
  DropAfterFailedFill(entries);
  Committing batch;
  batch.copies = FilledCopies(entries);
  batch.codes.assign(batch.copies.size(), platform::kErrorSuccess);
  together(batch.copies.size(),
           [&batch](std::size_t i) { batch.codes[i] = batch.copies[i]->MakeDurable(); });
  batch.folders = ByFolder(batch.copies.size(),
                           [&batch](std::size_t i) { return batch.copies[i]->FolderKey(); });
  together(batch.folders.size(), [&batch](std::size_t g) {
    for (std::size_t i : batch.folders[g]) {
      if (TakesPlace(batch, i)) batch.codes[i] = batch.copies[i]->PrepareToTakePlace();
    }
  });
  together(1, [&batch](std::size_t) { TakePlacesInOrder(batch); });
  return batch;
}

// Each folder that received a copy is synced once, and every copy's result
// goes to its entry.
void CommitBatch::SyncFoldersOf(Committing& batch, Entries& entries, const Steps& together) {
  together(batch.folders.size(),
           [&batch](std::size_t g) { SyncFolderOf(batch, batch.folders[g]); });
  std::size_t next = 0;
  for (Entry& entry : entries) {
    if (entry.copy && !entry.copy->FillFailure()) entry.code = batch.codes[next++];
  }
}

// Copies are filled side by side, so one may find no room that a copy after
// it in the walk's order took. That copy and every one after it then give
// their room back and are filled again, one after another in the walk's
// order: the run ends where a run that made one copy at a time would end.
void CommitBatch::FillAgainAfterNoRoom(const std::vector<Entries*>& batches) {
  std::vector<WaitingCopy*> again;
  for (Entries* entries : batches) {
    for (const Entry& entry : *entries) {
      if (!entry.copy || (again.empty() && !entry.copy->FillFailure())) continue;
      if (again.empty() && !FoundNoRoom(*entry.copy)) return;
      again.push_back(entry.copy.get());
    }
  }
  if (again.size() < 2) return;
  Together(again.size(), [&again](std::size_t i) { again[i]->StartAgain(); });
  for (WaitingCopy* copy : again) {
    if (!copy->FillFailure()) Together(1, [copy](std::size_t) { copy->Fill(); });
    if (copy->FillFailure()) return;
  }
}
