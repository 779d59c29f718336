// zelvora-cli's own texts (the help, the usage and its messages) in the
// user's language: Turkish or English. The Report is the run's data and
// never passes through here.
#pragma once

#include <initializer_list>
#include <string>

class MessageCatalog;

// The English text `english` in the user's language, as native text. The
// texts are the catalog's keys: plain ASCII.
std::string Tr(const char* english);

// Marks a text for translation where Tr is called later, as in tables.
constexpr const char* TrLater(const char* english) { return english; }

// Whether Tr translates into Turkish: the language of the catalog in use.
bool MessagesInTurkish();

// A text that carries its own Turkish, as the rows of the option table do,
// in the message language. Both are literals, which the compiler writes as
// native text (Windows-1254 in the Windows build).
std::string InMessageLanguage(const char* english, const char* turkish);

// `format` with each "%s" replaced by the next of `values`, in order.
std::string Fill(const std::string& format, std::initializer_list<std::string> values);

// Chooses the language once, before the first text: from LC_MESSAGES on
// POSIX (with gettext), from the user's interface language on Windows.
void ChooseMessageLanguage();

// Makes Tr translate from `catalog`, or into English when it is nullptr,
// whatever the language chosen; for tests.
void UseMessageCatalog(const MessageCatalog* catalog);
