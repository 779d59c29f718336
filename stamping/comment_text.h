// The comment of a run: the comment box's text, CR LF CR LF and the trailer.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t kMaxCommentBytes = 65535;  // the 16-bit length field of the record

struct ComposedComment {
  bool accepted = false;
  std::string bytes;    // Windows-1254, when accepted
  std::string refusal;  // native text for the user, when refused
};

ComposedComment ComposeCommentText(const std::string& commentBoxText);

// The refusal of a comment with characters that Windows-1254 lacks, each
// named once in `missing` (native text).
std::string MissingCharactersRefusal(const std::string& missing);
