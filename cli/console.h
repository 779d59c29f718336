// The part of zelvora-cli that differs between operating systems: arguments,
// the standard streams and the stop signals. Text conversion is the core's
// (text_encoding.h).
// console_posix.cpp and console_win32.cpp implement it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace console {

// The program's arguments as UTF-8 text (argv[0] included).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The Report stream (standard output) and the message stream (standard
// error). Lines are written in native text; the stream turns them into what
// the terminal or the file behind it expects.
std::ostream& ReportStream();
std::ostream& ErrorStream();
bool ErrorStreamIsTerminal();
// The width of the terminal behind the message stream, 0 when unknown.
int ErrorStreamColumns();

// Makes an interrupt or a termination request a stop click instead of the
// end of the program.
void InstallStopHandlers();
// The number of stop requests received since the last call.
int TakeStopRequests();

}  // namespace console
