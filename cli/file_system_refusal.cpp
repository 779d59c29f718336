// zelvora-cli's line on standard error for a file system whose archives are
// refused because of what it is: why, once per file system of the run.
#include <sys/stat.h>

#include "console_run_window.h"
#include "control_escapes.h"
#include "error_numbers.h"
#include "file_system.h"
#include "messages.h"
#include "text_encoding.h"

namespace {

std::string FolderOf(const std::string& archivePath) {
  std::size_t end = archivePath.size();
  while (end > 0 && !platform::EndsPathPrefix(archivePath[end - 1])) --end;
  if (end > 1) --end;  // the folder without its closing separator, but "/"
  return end == 0 ? "." : archivePath.substr(0, end);
}

// The file system by its device number, or by the folder when that cannot
// be told.
std::string FileSystemKey(const std::string& folder, int code) {
  struct stat info;
  const std::string place =
      ::stat(folder.c_str(), &info) == 0 ? "dev:" + std::to_string(info.st_dev) : "path:" + folder;
  return place + "/" + std::to_string(code);
}

std::string Reason(int code) {
  if (code == platform::kErrorWriteProtect) {
    return Tr("the file system is read-only; no archive here can get a comment") +
           " (Hata Kodu : 19)";
  }
  return Tr("the file system does not offer what putting a copy in an archive's place needs; "
            "no archive here can get a comment") +
         " (Hata Kodu : 50)";
}

}  // namespace

void ConsoleRunWindow::NoteFileSystemRefusal(const std::string& archivePath, int code) {
  const std::string folder = FolderOf(archivePath);
  if (!refusedFileSystems_.insert(FileSystemKey(folder, code)).second) return;
  const bool wasShown = progressShown_;
  HideProgress();
  std::string native, missing;
  Utf8ToNative(EscapeControlCharacters(NativeToUtf8(folder)), native, missing);
  io_.messages << "zelvora-cli: " << native << ": " << Reason(code) << '\n' << std::flush;
  if (wasShown) ShowProgress();
}
