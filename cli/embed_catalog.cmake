# Writes a C++ source that holds the bytes of a compiled message catalog.
#   cmake -DCATALOG=tr.mo -DSOURCE=turkish_catalog.cpp -P embed_catalog.cmake
file(READ ${CATALOG} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
string(REGEX REPLACE "(('[^']*',){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${SOURCE} "// Written by the build from the compiled Turkish catalog.
#include \"turkish_catalog.h\"

namespace {
const char kBytes[] = {
    ${bytes}};
}  // namespace

const char* TurkishCatalogBytes() { return kBytes; }
std::size_t TurkishCatalogSize() { return sizeof kBytes; }
")
