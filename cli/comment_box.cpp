/*
 * Produces the text of the comment box from --comment or --comment-file, or the reason why it
 * cannot be used. The text is checked as UTF-8, its line ends become CR LF, and it is converted to
 * the native code page. A last check converts it on to Windows-1254 and measures it with its
 * trailer, so that an unusable comment is refused before the run begins.
 */
#include "comment_box.h"

#include <cerrno>
#include <cstring>

#include "cli_options.h"
#include "comment_file.h"
#include "comment_text.h"
#include "maker_addresses.h"
#include "messages.h"
#include "text_encoding.h"

namespace {

std::string ErrorText(int errnoValue) {
  std::string native, missing;
  Utf8ToNative(std::strerror(errnoValue), native, missing);
  return native;
}

// The comment box holds its lines separated by CR LF.
std::string WithCrLf(const std::string& text) {
  std::string result;
  result.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR before LF is dropped because the LF brings its own: "a\nb" and "a\r\nb" both become
    // "a\r\nb". A lone CR stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n') result += '\r';
    result += text[i];
  }
  return result;
}

std::string MissingCharacters(const std::string& missing) {
  return Fill(Tr("these characters of the comment are missing from the Turkish (Windows-1254) "
                 "code page: %s"),
              {missing});
}

// Why the run would refuse the comment that the box holds, or nothing.
std::string CommentRefusal(const std::string& box) {
  const EncodedText encoded = NativeToWindows1254(box);
  // Tested before ok, so that broken text is not reported as missing characters.
  if (encoded.invalidInput) return Tr("the comment is no valid text");
  if (!encoded.ok) return MissingCharacters(encoded.missingCharacters);
  // Measured in Windows-1254 bytes, where "ı" takes 1 byte and not the 2 of UTF-8. A total equal
  // to the limit still passes.
  const std::size_t composed = encoded.bytes.size() + 4 + CommentTrailer().size();
  if (composed <= kMaxCommentBytes) return {};
  return Fill(Tr("the comment is too long: %s bytes with its trailer line; a ZIP comment holds "
                 "at most 65535 bytes"),
              {std::to_string(composed)});
}

// Returns false so that callers can set the message and fail in one statement.
bool Refused(std::string& message, std::string why) {
  message = std::move(why);
  return false;
}

bool FromFile(const CliOptions& options, ConsoleIo& io, std::string& utf8, std::string& message) {
  const bool standardInput = options.commentFile == "-";
  std::string file, missing;
  Utf8ToNative(options.commentFile, file, missing);
  const std::string shown = standardInput ? Tr("standard input") : file;
  // Shown when the file's name has no native form, as neither reader then runs to set an error.
  int error = ENOENT;
  // Nothing is touched until the comment is read, so a stop during the
  // read ends the program at once.
  io.beginStoppableWait();
  // A name that lost characters in conversion is not opened, since it could match a different
  // file.
  const CommentFile read = !missing.empty() ? CommentFile::Unreadable
                           : standardInput  ? ReadStandardInput(utf8, error)
                                            : ReadCommentFile(file, utf8, error);
  // Ends the wait before any result is examined, so the refusals below leave it closed too.
  io.endStoppableWait();
  if (read == CommentFile::Unreadable) {
    return Refused(message,
                   Fill(Tr("cannot read the comment file: %s: %s"), {shown, ErrorText(error)}));
  }
  if (read == CommentFile::TooLong) {
    return Refused(message,
                   Fill(Tr("the comment file is too large for a ZIP comment: %s"), {shown}));
  }
  if (!IsValidUtf8(utf8)) {
    return Refused(message, Fill(Tr("the comment file is no UTF-8 text: %s"), {shown}));
  }
  return true;
}

}  // namespace

// A comment file takes precedence over the comment text; with neither, the box is empty.
bool CommentBoxText(const CliOptions& options, ConsoleIo& io, std::string& native,
                    std::string& message) {
  std::string utf8 = options.commentText;
  if (!options.commentFile.empty()) {
    if (!FromFile(options, io, utf8, message)) return false;
  } else if (!IsValidUtf8(utf8)) {
    return Refused(message, Tr("the comment is no UTF-8 text"));
  }
  std::string missing;
  if (!Utf8ToNative(WithCrLf(utf8), native, missing)) {
    // The missing characters are UTF-8 and must themselves be converted for the message.
    std::string nativeMissing, unused;
    Utf8ToNative(missing, nativeMissing, unused);
    return Refused(message, MissingCharacters(nativeMissing));
  }
  // The native conversion alone is not enough: where the native code page is UTF-8, "→" passes it
  // and is found missing only here.
  const std::string refusal = CommentRefusal(native);
  if (!refusal.empty()) return Refused(message, refusal);
  return true;
}
