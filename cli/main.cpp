// zelvora-cli: stamps the comment into every ZIP archive of a folder tree.
#include "cli_run.h"
#include "console.h"

int main(int argc, char** argv) {
  console::InstallStopHandlers();
  ConsoleIo io{console::ReportStream(), console::ErrorStream()};
  io.progressLine = console::ErrorStreamIsTerminal();
  io.columns = console::ErrorStreamColumns();
  io.takeStopRequests = console::TakeStopRequests;
  return RunCli(console::Utf8Arguments(argc, argv), io);
}
