// The message language on Windows: the Turkish catalog is built into the
// program and read by MessageCatalog, as there is no gettext to ask; it is
// chosen when the user's interface language is Turkish.
#include <windows.h>

#include <string>

#include "message_catalog.h"
#include "message_language.h"
#include "turkish_catalog.h"

namespace {

MessageCatalog turkish;
bool speaksTurkish = false;

}  // namespace

void ChooseUserLanguage() {
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_TURKISH) return;
  speaksTurkish = turkish.Load(std::string(TurkishCatalogBytes(), TurkishCatalogSize()));
}

const char* TranslatedInUserLanguage(const char* english) {
  return speaksTurkish ? turkish.Find(english) : nullptr;
}

const char* UserLanguageHeader() { return speaksTurkish ? turkish.Header() : nullptr; }
