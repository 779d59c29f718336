# Writes the bytes of INPUT as a C++ array into OUTPUT (cmake -P).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "#include \"about_picture_data.h\"\n\n"
  "extern const unsigned char kAboutPictureJpeg[] = {${bytes}};\n"
  "extern const std::size_t kAboutPictureJpegSize = ${size};\n")
