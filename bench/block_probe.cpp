// block-probe ARCHIVE COMMENT
//
// Stamps COMMENT into one archive through the core, with a window that records
// the moment of every processing of pending messages, then measures how long
// one block takes to be read and written durably (read, write, fdatasync) in
// the archive's folder. Prints one line of JSON.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "program_values.h"
#include "zip_comment_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

class RecordingWindow : public RunWindow {
 public:
  explicit RecordingWindow(std::size_t expected) { moments.reserve(expected + 16); }

  std::string StartButtonCaption() const override { return "Dur"; }
  void SetStartButtonCaption(const std::string&) override {}
  void SetRunControlsEnabled(bool) override {}
  std::string CommentBoxText() const override { return {}; }
  std::string PathCaption() const override { return {}; }
  void SetPathCaption(const std::string&) override {}
  void ClearReport() override {}
  void AppendReportLine(const std::string& line) override { lines.push_back(line); }
  void ProcessPendingMessages() override { moments.push_back(Clock::now()); }

  std::vector<Clock::time_point> moments;
  std::vector<std::string> lines;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

// Median over a few samples of one block read from the archive and written
// to a new file beside it, each write synced to disk.
double DurableBlockMilliseconds(const std::string& archive) {
  const int in = ::open(archive.c_str(), O_RDONLY);
  const std::string scratch = archive + ".block-probe";
  const int out = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (in < 0 || out < 0) return -1;
  std::vector<unsigned char> buffer(kCopyBlockSize);
  std::vector<double> samples;
  for (int i = 0; i < 32; ++i) {
    const Clock::time_point start = Clock::now();
    const off_t offset = static_cast<off_t>(i) * kCopyBlockSize;
    if (::pread(in, buffer.data(), buffer.size(), offset) < 0) break;
    if (::pwrite(out, buffer.data(), buffer.size(), offset) < 0) break;
    if (::fdatasync(out) != 0) break;
    samples.push_back(Milliseconds(Clock::now() - start));
  }
  ::close(in);
  ::close(out);
  ::unlink(scratch.c_str());
  return samples.size() == 32 ? Percentile(samples, 0.5) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: block-probe ARCHIVE COMMENT\n");
    return 64;
  }
  const std::string archive = argv[1];
  struct stat info;
  if (::stat(archive.c_str(), &info) != 0) {
    std::perror(archive.c_str());
    return 66;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const std::uint64_t blocks = (size + kCopyBlockSize - 1) / kCopyBlockSize;

  RecordingWindow window(blocks);
  const Clock::time_point start = Clock::now();
  const std::int32_t result = AddZipComment(archive, argv[2], window);
  const Clock::time_point end = Clock::now();

  std::vector<double> intervals;
  for (std::size_t i = 1; i < window.moments.size(); ++i) {
    intervals.push_back(Milliseconds(window.moments[i] - window.moments[i - 1]));
  }
  const bool any = !window.moments.empty();
  const double lead = any ? Milliseconds(window.moments.front() - start) : 0;
  const double tail = any ? Milliseconds(end - window.moments.back()) : 0;
  std::printf(
      "{\"size\": %llu, \"blocks\": %llu, \"processings\": %zu, \"result\": %d, "
      "\"commented\": %d, \"report_lines\": %zu, \"total_ms\": %.3f, \"max_ms\": %.3f, "
      "\"p50_ms\": %.3f, \"p99_ms\": %.3f, \"lead_ms\": %.3f, \"tail_ms\": %.3f, "
      "\"durable_block_ms\": %.3f}\n",
      static_cast<unsigned long long>(size), static_cast<unsigned long long>(blocks),
      window.moments.size(), result, RunCounters.CommentedCount, window.lines.size(),
      Milliseconds(end - start), Percentile(intervals, 1.0), Percentile(intervals, 0.5),
      Percentile(intervals, 0.99), lead, tail, DurableBlockMilliseconds(archive));
  return result == 0 && RunCounters.CommentedCount == 1 ? 0 : 1;
}
