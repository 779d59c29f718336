// The next definition of a C library function, for a preloaded library that
// wraps it.
#pragma once

#include <dlfcn.h>

template <typename Function>
Function NextSymbol(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}
