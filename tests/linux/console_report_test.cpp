// The Report stream of zelvora-cli: into a pipe or a file it is written in
// blocks, yet no line stays unwritten long while the run goes on, and none
// at all once it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

#include "console_run_window.h"

namespace {

// A stream buffer that shows what has been written out: what a flush or a
// full buffer gave the file behind it.
class WrittenOut : public std::stringbuf {
 public:
  std::string written;

 protected:
  int sync() override {
    written += str();
    str("");
    return 0;
  }
};

class ConsoleReportTest : public ::testing::Test {
 protected:
  explicit ConsoleReportTest(bool onTerminal = false) { io.reportOnTerminal = onTerminal; }

  WrittenOut buffer;
  std::ostream report{&buffer};
  std::ostringstream messages;
  ConsoleIo io{report, messages};
  ConsoleRunWindow window{io, "", "Arsiv"};
};

TEST_F(ConsoleReportTest, TheFirstLineIsOutAtOnceAndTheNextWithinTheLongestWait) {
  window.SetStartButtonCaption("Dur");
  window.AppendReportLine("Arsiv/a.zip - Başarısız !");
  EXPECT_EQ(buffer.written, "Arsiv/a.zip - Başarısız !\n");

  window.AppendReportLine("Arsiv/b.zip - Başarısız !");
  window.ProcessPendingMessages();
  EXPECT_EQ(buffer.written, "Arsiv/a.zip - Başarısız !\n") << "a write per line";

  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  window.ProcessPendingMessages();
  EXPECT_EQ(buffer.written, "Arsiv/a.zip - Başarısız !\nArsiv/b.zip - Başarısız !\n");
}

TEST_F(ConsoleReportTest, EveryLineIsOutOnceTheRunEnds) {
  window.SetStartButtonCaption("Dur");
  window.AppendReportLine("1");
  window.AppendReportLine("2");
  window.SetStartButtonCaption("Başla");
  EXPECT_EQ(buffer.written, "1\n2\n");

  // the summary comes after the run's last archive, and is out at once too
  window.AppendReportLine("Bulunan Dosya Sayısı : 2");
  EXPECT_EQ(buffer.written, "1\n2\nBulunan Dosya Sayısı : 2\n");
}

class ConsoleReportOnTerminalTest : public ConsoleReportTest {
 protected:
  ConsoleReportOnTerminalTest() : ConsoleReportTest(true) {}
};

TEST_F(ConsoleReportOnTerminalTest, EachLineIsOutAtOnce) {
  window.SetStartButtonCaption("Dur");
  for (const char* line : {"1", "2", "3"}) {
    window.AppendReportLine(line);
    EXPECT_EQ(buffer.written.back(), '\n');
    EXPECT_EQ(buffer.written.substr(buffer.written.size() - 2, 1), line);
  }
}

}  // namespace
