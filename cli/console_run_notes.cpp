#include "console_run_notes.h"

#include "control_escapes.h"
#include "messages.h"
#include "text_encoding.h"

void ConsoleRunNotes::ArchiveWithOtherNames(const std::string& path, std::uint32_t links) {
  Say(Fill(Tr("an archive with other names (%s names; only this one gets the new archive): "),
           {std::to_string(links)}),
      path);
}

void ConsoleRunNotes::HiddenCopyWithOtherNames(const std::string& path) {
  Say(Tr("a hidden file with other names is left: "), path);
}

// The path is shown as the progress line shows it; the line in progress, if
// any, is cleared first and comes back with the next archive.
void ConsoleRunNotes::Say(const std::string& text, const std::string& path) {
  std::string native, missing;
  Utf8ToNative(EscapeControlCharacters(NativeToUtf8(path)), native, missing);
  if (io_.progressLine) io_.messages << "\r\033[K";
  io_.messages << "zelvora-cli: " << text << native << '\n' << std::flush;
}
