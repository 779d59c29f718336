#include "cli_run.h"

#include <cerrno>
#include <cstring>

#include "batch_run.h"
#include "chosen_folder.h"
#include "cli_options.h"
#include "comment_file.h"
#include "comment_text.h"
#include "console.h"
#include "console_run_notes.h"
#include "file_system.h"
#include "program_values.h"
#include "run_modes.h"
#include "text_encoding.h"

namespace {

const char* const kProgram = "zelvora-cli: ";

int Refuse(ConsoleIo& io, const std::string& message) {
  io.messages << kProgram << message << '\n' << std::flush;
  return kExitUsage;
}

int BadUsage(ConsoleIo& io, const std::string& message) {
  io.messages << kProgram << message << '\n'
              << kCliUsage << "Ayrıntı için: zelvora-cli --help\n"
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
  io.messages << kProgram << "Rapor standart çıktıya yazılamadı: " << ErrorText(errnoValue) << '\n'
              << std::flush;
  return kExitInOutError;
}

// The help and the version text: exit status 0 once they are written.
int Shown(ConsoleIo& io, const std::string& text) {
  errno = 0;
  io.report << text << std::flush;
  if (io.report) return 0;
  return ReportNotWritten(io, errno != 0 ? errno : EIO);
}

// The comment box holds its lines separated by CR LF.
std::string WithCrLf(const std::string& text) {
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') result += '\r';
    result += text[i];
  }
  return result;
}

// The comment box's text in native form, or false with the message given.
bool CommentBoxText(const CliOptions& options, ConsoleIo& io, std::string& native, int& status) {
  std::string utf8 = options.commentText;
  if (!options.commentFile.empty()) {
    std::string file, missing;
    Utf8ToNative(options.commentFile, file, missing);
    int error = ENOENT;
    const CommentFile read =
        missing.empty() ? ReadCommentFile(file, utf8, error) : CommentFile::Unreadable;
    if (read == CommentFile::Unreadable) {
      status = Refuse(io, "yorum dosyası okunamadı: " + file + ": " + ErrorText(error));
      return false;
    }
    if (read == CommentFile::TooLong) {
      status = Refuse(io, "yorum dosyası bir ZIP yorumu için fazla büyük: " + file);
      return false;
    }
    if (!IsValidUtf8(utf8)) {
      status = Refuse(io, "yorum dosyası UTF-8 metni değil: " + file);
      return false;
    }
  } else if (!IsValidUtf8(utf8)) {
    status = Refuse(io, "yorum UTF-8 metni değil");
    return false;
  }
  std::string missing;
  if (!Utf8ToNative(WithCrLf(utf8), native, missing)) {
    std::string nativeMissing, unused;
    Utf8ToNative(missing, nativeMissing, unused);
    status = Refuse(io, MissingCharactersRefusal(nativeMissing));
    return false;
  }
  return true;
}

// A chosen folder that is a link is followed once, as the walk follows a
// folder given with its closing separator; links below it never are.
bool CheckFolder(std::string& folder, ConsoleIo& io, int& status) {
  platform::ErrorCode error = platform::kErrorSuccess;
  switch (platform::ClassifyPath(folder, &error)) {
    case platform::PathKind::Folder:
      return true;
    case platform::PathKind::Missing:
      if (error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound) {
        status = BadUsage(io, "klasör bulunamadı: " + folder);
      } else {
        status = Refuse(
            io, "klasöre ulaşılamadı: " + folder + " - Hata Kodu : " + std::to_string(error));
      }
      break;
    case platform::PathKind::Link:
      if (FolderToWalk(folder) != folder) {
        folder = FolderToWalk(folder);
        return true;
      }
      status = BadUsage(io, "bir klasör değil: " + folder);
      break;
    default:
      status = BadUsage(io, "bir klasör değil: " + folder);
      break;
  }
  return false;
}

TRunModes RunModesOf(const CliOptions& options) {
  TRunModes modes;
  if (options.replace) modes.comment = CommentMode::Replace;
  if (options.strip) modes.comment = CommentMode::Strip;
  modes.keepDate = options.keepDate;
  modes.dryRun = options.dryRun;
  return modes;
}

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
  if (options.help) return Shown(io, kCliHelp);
  if (options.version) return Shown(io, "zelvora-cli " ZELVORA_VERSION "\n");

  int status = kExitUsage;
  std::string folder, missing;
  if (!Utf8ToNative(options.folder, folder, missing)) {
    return BadUsage(io, "klasör adı yerel kod sayfasına çevrilemiyor: " + options.folder);
  }
  std::string commentBox;
  if (!CheckFolder(folder, io, status) || !CommentBoxText(options, io, commentBox, status)) {
    return status;
  }

  ChosenFolder = folder;
  RunModes = RunModesOf(options);
  ConsoleRunWindow window(io, commentBox, folder);
  ConsoleRunNotes notes(io);
  const ListeningToRunNotes listening(notes);
  const int ranWith = ExitStatusOf(Button4Click(window), io);
  RunModes = TRunModes{};
  if (window.ReportWriteError() != 0) return ReportNotWritten(io, window.ReportWriteError());
  return ranWith;
}
