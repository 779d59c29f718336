// The platform's side of the message language: message_language_posix.cpp
// asks gettext, message_language_win32.cpp the catalog built into the
// program. Used by messages.cpp only.
#pragma once

// Chooses the user's language; called once at the start.
void ChooseUserLanguage();

// The UTF-8 translation of `english` in the chosen language, or nullptr.
const char* TranslatedInUserLanguage(const char* english);

// The header of the catalog that translates, as gettext gives it for the
// empty text, or nullptr when none does.
const char* UserLanguageHeader();
