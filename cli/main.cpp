// zelvora-cli: stamps the comment into every ZIP archive of a folder tree.
#include "cli_run.h"
#include "console.h"
#include "messages.h"
#include "report_lines.h"

int main(int argc, char** argv) {
  console::InstallStopHandlers();
  ChooseMessageLanguage();
  ConsoleIo io{console::ReportStream(), console::ErrorStream()};
  io.progressLine = console::ErrorStreamIsTerminal();
  io.columns = console::ErrorStreamColumns();
  io.reportOnTerminal = console::ReportStreamIsTerminal();
  io.takeStopRequests = console::TakeStopRequests;
  // A stop while the comment is read is the stop line, and nothing else.
  std::string stopLines;
  for (const std::string& line : StopLines()) stopLines += line + '\n';
  io.beginStoppableWait = [&] { console::BeginStoppableWait(stopLines, kExitStopped); };
  io.endStoppableWait = console::EndStoppableWait;
  return RunCli(console::Utf8Arguments(argc, argv), io);
}
