// block-probe ARCHIVE COMMENT
//
// Stamps COMMENT into one archive through the core, with a window that records
// the moment of every processing of pending messages; the intervals run from
// the call's start to its return, so the sync and the rename after the last
// block count too. Then, for comparison, replaces the archive once more the
// plain way (copy with each block's read and write timed, fsync, rename) and
// times one block read and written durably (read, write, fdatasync) 256 times
// beside it. Prints one line of JSON; the archive keeps the comment.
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

struct Samples {
  double median = -1;
  double longest = -1;
};

// One block read from the archive and written to a new file beside it, each
// write synced to disk: what one block costs this disk at the least.
Samples DurableBlocks(const std::string& archive, int count) {
  const int in = ::open(archive.c_str(), O_RDONLY);
  const std::string scratch = archive + ".block-probe";
  const int out = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  std::vector<unsigned char> buffer(kCopyBlockSize);
  std::vector<double> samples;
  for (int i = 0; in >= 0 && out >= 0 && i < count; ++i) {
    const Clock::time_point start = Clock::now();
    const off_t offset = static_cast<off_t>(i) * kCopyBlockSize;
    if (::pread(in, buffer.data(), buffer.size(), offset) < 0) break;
    if (::pwrite(out, buffer.data(), buffer.size(), offset) < 0) break;
    if (::fdatasync(out) != 0) break;
    samples.push_back(Milliseconds(Clock::now() - start));
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  ::unlink(scratch.c_str());
  Samples result;
  if (static_cast<int>(samples.size()) == count) {
    result.median = Percentile(samples, 0.5);
    result.longest = Percentile(samples, 1.0);
  }
  return result;
}

struct FloorTimes {
  Samples block;  // one block read and written, no sync
  double syncMs = -1;
  double renameMs = -1;
};

// The floor for the same file: a plain copy beside it, then the fsync and the
// rename over it, timed apart. Returns false on any failure.
bool Floor(const std::string& archive, FloorTimes& times) {
  const int in = ::open(archive.c_str(), O_RDONLY);
  const std::string copy = archive + ".floor";
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  bool ok = in >= 0 && out >= 0;
  std::vector<unsigned char> buffer(kCopyBlockSize);
  std::vector<double> blocks;
  while (ok) {
    const Clock::time_point start = Clock::now();
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = ::write(out, buffer.data(), static_cast<std::size_t>(n)) == n;
    blocks.push_back(Milliseconds(Clock::now() - start));
  }
  times.block.median = Percentile(blocks, 0.5);
  times.block.longest = Percentile(blocks, 1.0);
  if (in >= 0) ::close(in);
  const Clock::time_point beforeSync = Clock::now();
  ok = ok && ::fsync(out) == 0;
  const Clock::time_point beforeRename = Clock::now();
  if (out >= 0) ::close(out);
  ok = ok && ::rename(copy.c_str(), archive.c_str()) == 0;
  const Clock::time_point end = Clock::now();
  if (!ok) ::unlink(copy.c_str());
  times.syncMs = Milliseconds(beforeRename - beforeSync);
  times.renameMs = Milliseconds(end - beforeRename);
  return ok;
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

  std::vector<Clock::time_point> framed{start};
  framed.insert(framed.end(), window.moments.begin(), window.moments.end());
  framed.push_back(end);
  std::vector<double> intervals;
  for (std::size_t i = 1; i < framed.size(); ++i) {
    intervals.push_back(Milliseconds(framed[i] - framed[i - 1]));
  }
  const bool any = !window.moments.empty();
  const double lead = any ? Milliseconds(window.moments.front() - start) : 0;
  const double tail = any ? Milliseconds(end - window.moments.back()) : 0;
  FloorTimes floor;
  if (!Floor(archive, floor)) std::perror("floor copy");
  const Samples durable = DurableBlocks(archive, 256);
  std::printf(
      "{\"size\": %llu, \"blocks\": %llu, \"processings\": %zu, \"result\": %d, "
      "\"commented\": %d, \"report_lines\": %zu, \"total_ms\": %.3f, \"max_ms\": %.3f, "
      "\"p50_ms\": %.3f, \"p99_ms\": %.3f, \"lead_ms\": %.3f, \"tail_ms\": %.3f, "
      "\"durable_block_p50_ms\": %.3f, \"durable_block_max_ms\": %.3f, "
      "\"block_p50_ms\": %.3f, \"block_max_ms\": %.3f, "
      "\"floor_sync_ms\": %.3f, \"floor_rename_ms\": %.3f}\n",
      static_cast<unsigned long long>(size), static_cast<unsigned long long>(blocks),
      window.moments.size(), result, RunCounters.CommentedCount, window.lines.size(),
      Milliseconds(end - start), Percentile(intervals, 1.0), Percentile(intervals, 0.5),
      Percentile(intervals, 0.99), lead, tail, durable.median, durable.longest, floor.block.median,
      floor.block.longest, floor.syncMs, floor.renameMs);
  const bool measured =
      durable.median >= 0 && floor.block.median >= 0 && floor.syncMs >= 0 && floor.renameMs >= 0;
  return result == 0 && RunCounters.CommentedCount == 1 && measured ? 0 : 1;
}
