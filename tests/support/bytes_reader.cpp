/*
 * Serves ranged reads from a string; subtracting in the bounds test keeps a huge offset from
 * wrapping round.
 */
#include "bytes_reader.h"

ReadArchiveBytes ReaderOf(const std::string& bytes) {
  return [&bytes](std::uint64_t offset, std::uint32_t count, unsigned char* into) {
    if (offset > bytes.size() || count > bytes.size() - offset) return false;
    bytes.copy(reinterpret_cast<char*>(into), count, offset);
    return true;
  };
}
