/*
 * Reads the catalog file that the build names, unconverted; one that cannot be opened gives an
 * empty string.
 */
#include <fstream>
#include <iterator>

#include "turkish_catalog.h"

std::string TurkishCatalogOfTheBuild() {
  std::ifstream file(ZELVORA_TURKISH_CATALOG, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
