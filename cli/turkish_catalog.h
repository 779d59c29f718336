// The Turkish message catalog (po/tr.po compiled by msgfmt), built into
// the Windows program; the build writes its source.
#pragma once

#include <cstddef>

const char* TurkishCatalogBytes();
std::size_t TurkishCatalogSize();
