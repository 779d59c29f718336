// The run's notes on zelvora-cli's standard error: archives whose other
// names keep the archive as it was, and hidden files left for their links.
#pragma once

#include <cstdint>
#include <string>

#include "console_run_window.h"
#include "run_notes.h"

class ConsoleRunNotes : public RunNotes {
 public:
  explicit ConsoleRunNotes(ConsoleIo& io) : io_(io) {}

  void ArchiveWithOtherNames(const std::string& path, std::uint32_t links) override;
  void HiddenCopyWithOtherNames(const std::string& path) override;

 private:
  void Say(const std::string& text, const std::string& path);

  ConsoleIo& io_;
};

// Listens for the notes of the runs while it lives.
class ListeningToRunNotes {
 public:
  explicit ListeningToRunNotes(RunNotes& notes) { CurrentRunNotes = &notes; }
  ~ListeningToRunNotes() { CurrentRunNotes = nullptr; }
  ListeningToRunNotes(const ListeningToRunNotes&) = delete;
  ListeningToRunNotes& operator=(const ListeningToRunNotes&) = delete;
};
