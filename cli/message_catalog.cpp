/*
 * Looks up translations in a .mo image held in memory. Load checks the magic number and that both
 * tables lie inside the bytes; Lookup then searches the sorted originals and takes the translation
 * at the same index. Strings are bounds-checked only when they are read, so a bad entry does not
 * make Load fail.
 */
#include "message_catalog.h"

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;

}  // namespace

bool MessageCatalog::Load(std::string bytes) {
  bytes_ = std::move(bytes);
  // Stays 0 until every check has passed, so after a failed Load each lookup finds an empty table.
  count_ = 0;
  if (bytes_.size() < 20) return false;
  swapped_ = false;
  const std::uint32_t magic = Word(0);
  if (magic != kMagic && magic != kSwappedMagic) return false;
  swapped_ = magic == kSwappedMagic;
  const std::uint32_t count = Word(8);
  originals_ = Word(12);
  translations_ = Word(16);
  // In 64 bits the product cannot wrap: a count of 0x20000000 gives 2^32 here, but would give 0 in
  // 32 bits and pass the check.
  const std::uint64_t tableBytes = std::uint64_t{count} * 8;
  if (originals_ + tableBytes > bytes_.size() || translations_ + tableBytes > bytes_.size()) {
    return false;
  }
  count_ = count;
  return true;
}

std::uint32_t MessageCatalog::Word(std::size_t at) const {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    // Builds the value from its most significant byte down, whatever the host's byte order:
    // unswapped files are read as little-endian, swapped ones as big-endian.
    const auto byte = static_cast<unsigned char>(bytes_[at + (swapped_ ? i : 3 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

// The string of entry `index` of a table: its length and its offset.
std::string MessageCatalog::StringAt(std::uint32_t table, std::uint32_t index) const {
  const std::uint32_t length = Word(table + std::size_t{index} * 8);
  const std::uint32_t offset = Word(table + std::size_t{index} * 8 + 4);
  if (std::uint64_t{offset} + length > bytes_.size()) return {};
  return bytes_.substr(offset, length);
}

const char* MessageCatalog::Find(const std::string& original) const {
  if (original.empty()) return nullptr;  // the key of the catalog's header
  return Lookup(original);
}

// msgfmt sorts the originals byte by byte, so the lookup halves the table.
const char* MessageCatalog::Lookup(const std::string& original) const {
  std::uint32_t low = 0, high = count_;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const int order = StringAt(originals_, middle).compare(original);
    if (order == 0) {
      const std::uint32_t offset = Word(translations_ + std::size_t{middle} * 8 + 4);
      const std::uint32_t length = Word(translations_ + std::size_t{middle} * 8);
      // With >=, at least one byte follows the string, the place of its NUL. The returned pointer
      // leads into bytes_ and does not outlive the next Load.
      if (length == 0 || std::uint64_t{offset} + length >= bytes_.size()) return nullptr;
      return bytes_.c_str() + offset;
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

std::string CatalogLanguage(const std::string& header) {
  const std::string field = "Language: ";
  // The field counts only at the start of a line. "Language: tr\n" gives at = 10 and a length of
  // 12 - 10, so "tr"; without a newline the rest of the header is taken.
  std::size_t at = header.rfind(field, 0) == 0 ? 0 : header.find("\n" + field);
  if (at == std::string::npos) return {};
  at = header.find(field, at) + field.size();
  return header.substr(at, header.find('\n', at) - at);
}
