/*
 * Puts the Report's lines together from fixed texts and decimal numbers; the callers decide which
 * line is due and append it.
 */
#include "report_lines.h"

namespace {

// Ends in a comma and a blank because both callers continue the sentence with their own count.
std::string FoundZipFiles(std::int32_t zipFiles) {
  return "Bulunan " + std::to_string(zipFiles) + " adet zip dosyasından, ";
}

}  // namespace

// For path "a/" and code 5 this gives "a/ - Başarısız ! Hata Kodu : 5".
std::string FailedWithCodeLine(const std::string& path, std::int32_t code) {
  return path + kFailedMark + kErrorNumberMark + std::to_string(code);
}

std::string InOutErrorLine(const std::string& archivePath, const std::string& message) {
  return archivePath + kFailedMark + " " + message;
}

std::vector<std::string> StopLines() { return {"İşlem kullanıcı tarafından sonlandırıldı !", ""}; }

// The line with the archive counts must stay last: RunSummaryLines replaces the last element when
// comments are removed.
std::vector<std::string> SummaryLines(std::int32_t subfolders, std::int32_t files,
                                      std::int32_t zipFiles, std::int32_t commented) {
  return {
      "",
      "Bulunan Alt Klasör Sayısı : " + std::to_string(subfolders),
      "Bulunan Dosya Sayısı : " + std::to_string(files),
      FoundZipFiles(zipFiles) + std::to_string(commented) + " tanesine yorum eklendi.",
  };
}

std::string StrippedCountLine(std::int32_t zipFiles, std::int32_t stripped) {
  return FoundZipFiles(zipFiles) + std::to_string(stripped) + " tanesinin yorumu silindi.";
}
