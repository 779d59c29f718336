/*
 * Builds the note's lines anew at each call; the empty string is the gap before the author's name.
 */
#include "about_note.h"

namespace forms {

std::vector<std::string> AboutNoteLines() {
  return {
      "bir dosya kaybolunca anlarsın",
      "yedeğin ne kadar değerli olduğunu,",
      "bir notu unutunca da hafızanın.",
      "ONUN İÇİN HER ARŞİVE",
      "BİR SATIR NOT DÜŞ,",
      "YARIN SANA TEŞEKKÜR EDER.",
      "",
      "SELİM KARAOĞLU.",
  };
}

}  // namespace forms
