// The part of zelvora-cli that differs between operating systems: arguments,
// the standard streams and the stop signals. Text conversion is the core's
// (text_encoding.h).
// console_posix.cpp and console_win32.cpp implement it.
#pragma once

#include <cstdio>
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
bool ReportStreamIsTerminal();
// The standard input, read as bytes.
std::FILE* StandardInput();
// The width of the terminal behind the message stream, 0 when unknown.
int ErrorStreamColumns();

// Makes an interrupt or a termination request a stop click instead of the
// end of the program.
void InstallStopHandlers();
// The number of stop requests received since the last call.
int TakeStopRequests();

// Between the two calls the program waits for input and has touched
// nothing, so a stop request, or one already pending, ends it at once:
// `report` goes to the Report stream and the program exits with `status`.
void BeginStoppableWait(const std::string& report, int status);
void EndStoppableWait();

}  // namespace console
