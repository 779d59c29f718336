# Settings of the Windows build.

# Narrow string literals are Windows-1254 bytes, as the system's own texts
# are on a Turkish Windows; the sources stay UTF-8.
add_compile_options(-finput-charset=UTF-8 -fexec-charset=CP1254)

# The programs carry libgcc, libstdc++ and winpthread inside, so that they
# start on a bare Windows (and under wine) without any extra DLL.
add_link_options(-static)
