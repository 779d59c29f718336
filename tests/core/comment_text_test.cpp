/*
 * Checks how the text of the comment box becomes the bytes of a ZIP comment: converted to
 * Windows-1254, followed by two line breaks and a fixed trailer. Text that is too long or cannot
 * be converted is refused, in the tested cases with a message for the user.
 */
#include <gtest/gtest.h>

#include "comment_text.h"
#include "maker_addresses.h"

namespace {

// The literal is split after \xE7 because the following "e" is a hex digit and would be read as
// part of the escape.
const std::string kTrailer =
    " HTTP://WWW.ZELVORA.EXAMPLE  Bilginin ger\xE7"
    "ek adresi ...";

}  // namespace

TEST(CommentTrailer, IsTheUpperCaseWebAddressAndTheFixedWordsInWindows1254) {
  EXPECT_EQ(CommentTrailer(), kTrailer);
  EXPECT_EQ(std::string(MakerWebAddress).rfind("http://", 0), 0u);
}

TEST(ComposeCommentText, AddsTwoLineBreaksAndTheTrailerToTheBoxText) {
  const struct {
    const char* box;
    std::string bytes;
  } kCases[] = {
      {"", ""},
      {"Merhaba", "Merhaba"},
      {"iki\r\nsatır", "iki\r\nsat\xFDr"},
      {"ğüşiöçİıĞÜŞÖÇ", "\xF0\xFC\xFEi\xF6\xE7\xDD\xFD\xD0\xDC\xDE\xD6\xC7"},
      {"  boşluklar kalır  \r\n", "  bo\xFEluklar kal\xFDr  \r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.box);
    const ComposedComment composed = ComposeCommentText(c.box);
    ASSERT_TRUE(composed.accepted);
    // An empty box still yields the line breaks and the trailer, and blanks or line breaks at the
    // ends of the text are kept.
    EXPECT_EQ(composed.bytes, c.bytes + "\r\n\r\n" + kTrailer);
  }
}

TEST(ComposeCommentText, AcceptsTheLongestCommentAndRefusesOneByteMore) {
  // The 4 bytes are the two CR LF pairs. The limit applies to the whole comment, so the refusal
  // below names 65536 bytes although the box text is shorter.
  const std::size_t room = kMaxCommentBytes - 4 - kTrailer.size();
  EXPECT_TRUE(ComposeCommentText(std::string(room, 'a')).accepted);

  const ComposedComment refused = ComposeCommentText(std::string(room + 1, 'a'));
  EXPECT_FALSE(refused.accepted);
  EXPECT_EQ(refused.refusal,
            "Yorum çok uzun: 65536 bayt. Bir ZIP yorumu en fazla 65535 bayt olabilir.");
}

#ifndef _WIN32  // native text is Windows-1254 there: every character has its byte
TEST(ComposeCommentText, RefusesCharactersThatWindows1254LacksNamingEachOnce) {
  const ComposedComment refused = ComposeCommentText("Arşiv 日本 ✓ 日");
  EXPECT_FALSE(refused.accepted);
  // The characters come in the order of their first appearance; the second 日 is not repeated, and
  // ş is absent because the code page has it.
  EXPECT_EQ(refused.refusal,
            "Yorumdaki şu karakterler Türkçe (Windows-1254) kod sayfasında yok: 日本✓");
}

TEST(ComposeCommentText, RefusesTextThatIsNotUtf8) {
  EXPECT_FALSE(ComposeCommentText("ar\xFEiv").accepted);
}
#endif
