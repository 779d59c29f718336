/*
 * Turns English texts into the message language and puts values into them. Tr and
 * MessagesInTurkish choose their source in the same way: once UseMessageCatalog has been called
 * its catalog decides, even a null one, and until then the platform's functions answer. Where no
 * translation is found, the English text is returned.
 */
#include "messages.h"

#include "message_catalog.h"
#include "message_language.h"
#include "text_encoding.h"

namespace {

// Kept apart from chosenCatalog because a null catalog is a choice too: it means English.
bool catalogChosen = false;
const MessageCatalog* chosenCatalog = nullptr;

}  // namespace

void ChooseMessageLanguage() { ChooseUserLanguage(); }

void UseMessageCatalog(const MessageCatalog* catalog) {
  catalogChosen = true;
  chosenCatalog = catalog;
}

std::string Tr(const char* english) {
  const char* translated = catalogChosen
                               ? (chosenCatalog != nullptr ? chosenCatalog->Find(english) : nullptr)
                               : TranslatedInUserLanguage(english);
  if (translated == nullptr) return english;
  std::string native, missing;
  Utf8ToNative(translated, native, missing);
  return native;
}

bool MessagesInTurkish() {
  const char* header = catalogChosen
                           ? (chosenCatalog != nullptr ? chosenCatalog->Header() : nullptr)
                           : UserLanguageHeader();
  if (header == nullptr) return false;
  const std::string language = CatalogLanguage(header);
  return language == "tr" || language.rfind("tr_", 0) == 0;
}

std::string InMessageLanguage(const char* english, const char* turkish) {
  return MessagesInTurkish() ? turkish : english;
}

std::string Fill(const std::string& format, std::initializer_list<std::string> values) {
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A value is copied without being searched, so a "%s" inside it stays. When the values run out
    // the rest is kept as written: "%s: %s" with the one value "a" gives "a: %s".
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next != values.end()) {
      out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}
