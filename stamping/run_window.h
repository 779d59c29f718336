// All that a run may touch of the window that started it.
//
// The main window implements it with its widgets, zelvora-cli with its
// terminal. Texts are native byte strings (UTF-8 on Linux, Windows-1254 on
// Windows).
#pragma once

#include <string>

class RunWindow {
 public:
  virtual ~RunWindow() = default;

  virtual std::string StartButtonCaption() const = 0;
  virtual void SetStartButtonCaption(const std::string& caption) = 0;

  // Enables or disables, in this order, the comment box, "Dizin Seç", "Çık"
  // and "Hakkında".
  virtual void SetRunControlsEnabled(bool enabled) = 0;

  // The whole text of the comment box, its lines separated by CR LF.
  virtual std::string CommentBoxText() const = 0;

  // The full path that the path label holds (never its shortened display).
  virtual std::string PathCaption() const = 0;
  virtual void SetPathCaption(const std::string& path) = 0;

  virtual void ClearReport() = 0;
  virtual void AppendReportLine(const std::string& line) = 0;

  // Handles every pending event; a click on "Dur" arrives here, in the
  // middle of a run.
  virtual void ProcessPendingMessages() = 0;

  // A file of the run's own that could not be removed after its archive's
  // copy had taken the archive's place; the archive counts all the same. A
  // window has no place for it beside the Report; zelvora-cli names it.
  virtual void NoteLeftover(const std::string& path) { (void)path; }

  // An archive refused because of what its file system is (19 read-only,
  // 50 lacking what a commit needs); its Report line says so too.
  // zelvora-cli says why, once per file system.
  virtual void NoteFileSystemRefusal(const std::string& archivePath, int code) {
    (void)archivePath;
    (void)code;
  }
};
