/*
 * Takes the command line through to an exit status: the options are parsed, the folder and then
 * the comment are checked, and only then does the run start through Button4Click. Each check that
 * fails writes its message and ends the program before an archive is touched. The run gets its
 * folder and modes from the globals ChosenFolder and RunModes, which must be set before the click.
 * The modes go back to their defaults once the hint after the run has read them.
 */
#include "cli_run.h"

#include <cerrno>
#include <cstring>

#include "already_commented.h"
#include "batch_run.h"
#include "chosen_folder.h"
#include "cli_options.h"
#include "comment_box.h"
#include "console_run_notes.h"
#include "file_system.h"
#include "messages.h"
#include "program_values.h"
#include "run_modes.h"
#include "text_encoding.h"

namespace {

const char* const kProgram = "zelvora-cli: ";

// For a command line that is well formed but cannot be carried out: same exit status as BadUsage,
// without the usage lines.
int Refuse(ConsoleIo& io, const std::string& message) {
  io.messages << kProgram << message << '\n' << std::flush;
  return kExitUsage;
}

int BadUsage(ConsoleIo& io, const std::string& message) {
  io.messages << kProgram << message << '\n'
              << CliUsage() << Tr("For details: zelvora-cli --help") << '\n'
              << std::flush;
  return kExitUsage;
}

std::string ErrorText(int errnoValue) {
  std::string native, missing;
  Utf8ToNative(std::strerror(errnoValue), native, missing);
  return native;
}

// A Report that could not be written is a failed run, whatever it says.
int ReportNotWritten(ConsoleIo& io, int errnoValue) {
  io.messages << kProgram
              << Fill(Tr("the Report could not be written to standard output: %s"),
                      {ErrorText(errnoValue)})
              << '\n'
              << std::flush;
  return kExitInOutError;
}

// The help and the version text: exit status 0 once they are written.
int Shown(ConsoleIo& io, const std::string& text) {
  // Cleared first, so that a value found after a failed write is not left over from an earlier
  // call. A stream need not set errno, hence EIO as the fallback.
  errno = 0;
  io.report << text << std::flush;
  if (io.report) return 0;
  return ReportNotWritten(io, errno != 0 ? errno : EIO);
}

// The walk passes over folders whose names begin with ".", and so it would
// pass over the named folder itself; given with its closing separator, the
// named folder is walked whatever its name (".", "..", ".yedek").
std::string WalkedWhateverItsName(const std::string& folder) {
  // Finds where the last name begins: 2 for "a/.yedek", which gets a separator behind it. For
  // "Arsiv/" start stays at the end and the path is returned as it is; the same test keeps an
  // empty path from being indexed.
  std::size_t start = folder.size();
  while (start > 0 && !platform::EndsPathPrefix(folder[start - 1])) --start;
  if (start == folder.size() || folder[start] != '.') return folder;
  return folder + platform::PathSeparator();
}

// A chosen folder that is a link is followed once, as the walk follows a
// folder given with its closing separator; links below it never are.
bool CheckFolder(std::string& folder, ConsoleIo& io, int& status) {
  platform::ErrorCode error = platform::kErrorSuccess;
  switch (platform::ClassifyPath(folder, &error)) {
    case platform::PathKind::Folder:
      folder = WalkedWhateverItsName(folder);
      return true;
    case platform::PathKind::Missing:
      // Only a folder that does not exist counts as bad usage; other errors, such as denied
      // access, are shown with their number.
      if (error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound) {
        status = BadUsage(io, Fill(Tr("folder not found: %s"), {folder}));
      } else {
        status = Refuse(io, Fill(Tr("the folder cannot be reached: %s - error number %s"),
                                 {folder, std::to_string(error)}));
      }
      break;
    case platform::PathKind::Link:
      // A changed path from FolderToWalk means that the link is to be followed; an unchanged one
      // is refused like a plain file.
      if (FolderToWalk(folder) != folder) {
        folder = FolderToWalk(folder);
        return true;
      }
      status = BadUsage(io, Fill(Tr("not a folder: %s"), {folder}));
      break;
    default:
      status = BadUsage(io, Fill(Tr("not a folder: %s"), {folder}));
      break;
  }
  return false;
}

TRunModes RunModesOf(const CliOptions& options) {
  TRunModes modes;
  if (options.replace) modes.comment = CommentMode::Replace;
  // Strip would win over Replace here, but the parser's rules are what decide which options may
  // meet.
  if (options.strip) modes.comment = CommentMode::Strip;
  modes.keepDate = options.keepDate;
  modes.dryRun = options.dryRun;
  return modes;
}

// A stop outranks failures: a run stopped after 3 failed archives returns 3, not 1. A refused
// comment or a failed run is settled before either is looked at.
int ExitStatusOf(const ClickResult& result, ConsoleIo& io) {
  switch (result.outcome) {
    case ClickOutcome::CommentRefused:
      return Refuse(io, result.message);
    case ClickOutcome::RunFailed:
      io.messages << kProgram << result.message << '\n' << std::flush;
      return kExitInOutError;
    default:
      break;
  }
  if (result.stopped) return kExitStopped;
  return result.failureCount > 0 ? kExitSomeFailed : kExitAllCommented;
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, ConsoleIo& io) {
  const CliOptions options = ParseCliOptions(arguments);
  if (!options.error.empty()) return BadUsage(io, options.error);
  // Help and version come before the folder check, since they are accepted without a folder.
  if (options.help) return Shown(io, CliHelp());
  if (options.version) return Shown(io, "zelvora-cli " ZELVORA_VERSION "\n");

  int status = kExitUsage;
  std::string folder, missing;
  if (!Utf8ToNative(options.folder, folder, missing)) {
    return BadUsage(io, Fill(Tr("the folder's name has no form in the native code page: %s"),
                             {options.folder}));
  }
  // The folder is checked before the comment is read, so a mistyped folder is reported without
  // waiting for standard input.
  if (!CheckFolder(folder, io, status)) return status;
  std::string commentBox, refusal;
  if (!CommentBoxText(options, io, commentBox, refusal)) return Refuse(io, refusal);

  ChosenFolder = folder;
  RunModes = RunModesOf(options);
  ConsoleRunWindow window(io, commentBox, folder);
  ConsoleRunNotes notes(io);
  // Declared after notes and therefore destroyed before it, so the listening ends while notes
  // still exists.
  const ListeningToRunNotes listening(notes);
  const int ranWith = ExitStatusOf(Button4Click(window), io);
  // Must come before the reset below: the hint depends on the comment mode of this run.
  NoteAlreadyCommented(io);
  RunModes = TRunModes{};
  // Outranks the run's own status: even if every archive succeeded, an unwritten Report makes it
  // 2.
  if (window.ReportWriteError() != 0) return ReportNotWritten(io, window.ReportWriteError());
  return ranWith;
}
