// The part of zelvora-cli that differs between operating systems: arguments,
// text conversion at the border, the standard streams and the stop signals.
// console_posix.cpp and console_win32.cpp implement it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace console {

// The program's arguments as UTF-8 text (argv[0] included).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// UTF-8 text from the command line or a comment file to native text (UTF-8 on
// Linux, Windows-1254 on Windows). False when a character has no native form;
// `missing` then lists those characters once each, as UTF-8.
bool Utf8ToNative(const std::string& utf8, std::string& native, std::string& missing);

// Native text to UTF-8, for messages that go to the terminal.
std::string NativeToUtf8(const std::string& native);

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
