/*
 * Converts the box's text to Windows-1254, appends the blank lines and the trailer, and returns
 * either the bytes or the refusal of the first check that fails.
 */
#include "comment_text.h"

#include "maker_addresses.h"
#include "text_encoding.h"

namespace {

const char* const kBlankLines = "\r\n\r\n";

// `accepted` stays false and `bytes` empty.
ComposedComment Refuse(std::string why) {
  ComposedComment result;
  result.refusal = std::move(why);
  return result;
}

}  // namespace

std::string MissingCharactersRefusal(const std::string& missing) {
  return "Yorumdaki şu karakterler Türkçe (Windows-1254) kod sayfasında yok: " + missing;
}

ComposedComment ComposeCommentText(const std::string& commentBoxText) {
  const EncodedText box = NativeToWindows1254(commentBoxText);
  if (box.invalidInput) return Refuse("Yorum geçerli bir metin değil.");
  if (!box.ok) {
    return Refuse(MissingCharactersRefusal(box.missingCharacters));
  }
  ComposedComment result;
  result.bytes = box.bytes + kBlankLines + CommentTrailer();
  // The four bytes of blank lines and the trailer count too: a total of 65535 passes, 65536 is
  // refused.
  if (result.bytes.size() > kMaxCommentBytes) {
    return Refuse("Yorum çok uzun: " + std::to_string(result.bytes.size()) +
                  " bayt. Bir ZIP yorumu en fazla 65535 bayt olabilir.");
  }
  result.accepted = true;
  return result;
}
