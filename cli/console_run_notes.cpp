#include "console_run_notes.h"

#include "control_escapes.h"
#include "text_encoding.h"

void ConsoleRunNotes::ArchiveWithOtherNames(const std::string& path, std::uint32_t links) {
  Say("zelvora-cli: başka adları da olan arşiv (" + std::to_string(links) +
          " ad; yalnız bu ad yeni arşive geçer): ",
      path);
}

void ConsoleRunNotes::HiddenCopyWithOtherNames(const std::string& path) {
  Say("zelvora-cli: başka adları da olan gizli dosya silinmedi: ", path);
}

// The path is shown as the progress line shows it; the line in progress, if
// any, is cleared first and comes back with the next archive.
void ConsoleRunNotes::Say(const std::string& text, const std::string& path) {
  std::string native, missing;
  Utf8ToNative(text + EscapeControlCharacters(NativeToUtf8(path)), native, missing);
  if (io_.progressLine) io_.messages << "\r\033[K";
  io_.messages << native << '\n' << std::flush;
}
