// The link a link label hands to the shell.
#pragma once

#include <string>

#include "url_type.h"

namespace forms {

// The prefix of the type followed by the URL, joined as they are, without
// any escaping: "http://", "mailto:" (with "?Subject=" and the subject, also
// an empty one, after the address), "ftp://", or the custom prefix.
std::string LinkOf(TUrlType urlType, const std::string& url, const std::string& customUrlType,
                   const std::string& mailSubject);

}  // namespace forms
