/*
 * Turns "C:\Tools\zelvora.exe" into "zelvora"; without a backslash or dot, that cut removes
 * nothing.
 */
#include "application_title.h"

#include <windows.h>

std::string ApplicationTitle() {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string title = program;
  title = title.substr(title.find_last_of('\\') + 1);
  return title.substr(0, title.find_last_of('.'));
}
