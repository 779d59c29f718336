/*
 * Copies the built-in catalog by its size, so zero bytes do not end it.
 */
#include "../../cli/turkish_catalog.h"
#include "turkish_catalog.h"

std::string TurkishCatalogOfTheBuild() {
  return std::string(TurkishCatalogBytes(), TurkishCatalogSize());
}
