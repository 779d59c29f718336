// The run port on a terminal: the Report goes to one stream, the path in
// progress to a progress line on another, and stop requests become clicks on
// "Dur" when pending messages are processed.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "run_window.h"

struct ConsoleIo {
  std::ostream& report;
  std::ostream& messages;
  bool progressLine = false;      // the message stream is a terminal
  int columns = 0;                // its width, 0 when unknown
  bool reportOnTerminal = false;  // the Report stream is a terminal: names are shown escaped
  std::function<int()> takeStopRequests = [] { return 0; };
  // Around a wait for input before the run (console.h).
  std::function<void()> beginStoppableWait = [] {};
  std::function<void()> endStoppableWait = [] {};
};

class ConsoleRunWindow : public RunWindow {
 public:
  ConsoleRunWindow(ConsoleIo& io, std::string commentBoxText, std::string folder);

  std::string StartButtonCaption() const override { return caption_; }
  void SetStartButtonCaption(const std::string& caption) override;
  void SetRunControlsEnabled(bool) override {}
  std::string CommentBoxText() const override { return commentBoxText_; }
  std::string PathCaption() const override { return pathCaption_; }
  void SetPathCaption(const std::string& path) override;
  void ClearReport() override {}
  void AppendReportLine(const std::string& line) override;
  void ProcessPendingMessages() override;
  void NoteLeftover(const std::string& path) override;
  void NoteFileSystemRefusal(const std::string& archivePath, int code) override;

  // The errno of the first Report line that could not be written, 0 if none.
  int ReportWriteError() const { return reportWriteError_; }

 private:
  bool Running() const;
  void ShowProgress();
  void HideProgress();
  void FlushReportIfDue();
  void FlushReport();
  void NoteReportFailure();

  ConsoleIo& io_;
  std::string caption_ = "Başla";
  std::string commentBoxText_;
  std::string pathCaption_;
  bool progressShown_ = false;
  int reportWriteError_ = 0;
  bool reportBegun_ = false;
  // When the oldest line not yet written out went into the Report stream.
  std::optional<std::chrono::steady_clock::time_point> unflushedSince_;
  std::set<std::string> refusedFileSystems_;  // file_system_refusal.cpp
};

// The tail of a path that fits `columns` - 1 terminal cells, marked with
// "..." in front when cut; whole UTF-8 characters only.
std::string FitProgressText(const std::string& path, int columns);
