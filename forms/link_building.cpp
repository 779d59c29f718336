/*
 * Builds the text of a link by putting the prefix for its type in front of the URL.
 */
#include "link_building.h"

namespace forms {

std::string LinkOf(TUrlType urlType, const std::string& url, const std::string& customUrlType,
                   const std::string& mailSubject) {
  switch (urlType) {
    case TUrlType::Http:
      return "http://" + url;
    case TUrlType::Mail:
      return "mailto:" + url + "?Subject=" + mailSubject;
    case TUrlType::Ftp:
      return "ftp://" + url;
    case TUrlType::Custom:
      return customUrlType + url;
  }
  // Reached only by a value outside the four enumerators.
  return url;
}

}  // namespace forms
