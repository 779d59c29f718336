// MessageCatalog: the translations of one compiled message catalog (a .mo
// file, as msgfmt writes it), looked up without the C library's gettext.
#pragma once

#include <cstdint>
#include <string>

class MessageCatalog {
 public:
  // Takes the bytes of a .mo file; false when they are no such file, and
  // the catalog then translates nothing.
  bool Load(std::string bytes);

  // The translation of `original` (UTF-8, as the catalog holds it), or
  // nullptr when the catalog has none.
  const char* Find(const std::string& original) const;

  // The catalog's header ("Language: tr\n..."), or nullptr without one.
  const char* Header() const { return Lookup(""); }

 private:
  const char* Lookup(const std::string& original) const;
  std::uint32_t Word(std::size_t at) const;
  std::string StringAt(std::uint32_t table, std::uint32_t index) const;

  std::string bytes_;
  bool swapped_ = false;
  std::uint32_t count_ = 0;
  std::uint32_t originals_ = 0;
  std::uint32_t translations_ = 0;
};

// The language that a catalog's header names ("tr"), empty when it names none.
std::string CatalogLanguage(const std::string& header);
