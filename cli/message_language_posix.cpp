// The message language on POSIX: gettext, with the catalogs where the
// program's own installation keeps them.
#include <libintl.h>
#include <limits.h>
#include <locale.h>
#include <unistd.h>

#include <string>

#include "message_language.h"

namespace {

const char* const kDomain = "zelvora-cli";

// The catalogs lie at the same place relative to the program in the build
// tree and in any installation, so a moved installation finds its own.
std::string CatalogFolder() {
  char program[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return ZELVORA_LOCALE_DIR;
  const std::string path(program, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + ZELVORA_LOCALE_FROM_PROGRAM;
}

}  // namespace

void ChooseUserLanguage() {
  // LC_CTYPE too, so that the system's own error texts come in the
  // language's letters; nothing of the run depends on it.
  ::setlocale(LC_MESSAGES, "");
  ::setlocale(LC_CTYPE, "");
  ::bindtextdomain(kDomain, CatalogFolder().c_str());
  // Native text is UTF-8 here, whatever the terminal's locale says.
  ::bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* TranslatedInUserLanguage(const char* english) {
  const char* translated = ::dgettext(kDomain, english);
  return translated == english ? nullptr : translated;
}

const char* UserLanguageHeader() {
  const char* const empty = "";
  const char* header = ::dgettext(kDomain, empty);
  return header == empty ? nullptr : header;
}
