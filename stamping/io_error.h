// EInOutError: a file operation failed in the middle of copying an archive.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// The message for an error number: "File not found" (2), ..., and
// "I/O error N" for every number without a text of its own.
std::string InOutErrorMessage(std::int32_t code);

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(std::int32_t code, std::string archivePath = {});

  std::int32_t Code() const { return code_; }
  // The archive being copied when the error struck.
  const std::string& ArchivePath() const { return archivePath_; }

 private:
  std::int32_t code_;
  std::string archivePath_;
};
