// The batch of waiting copies: what is done to them and in which order, and
// that the Report and the counts read as if every archive had been
// committed on its own.
#include "commit_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "io_error.h"
#include "program_values.h"
#include "recording_window.h"
#include "report_lines.h"
#include "report_texts.h"

namespace {

using Lines = std::vector<std::string>;

// What happened to the fake copies, in order, from whatever thread.
class Journal {
 public:
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
  }
  Lines Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // The position of an event, or -1.
  int At(const std::string& event) {
    const Lines events = Events();
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (events[i] == event) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  std::mutex mutex_;
  Lines events_;
};

// Holds the calls that pass it until it opens.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  bool PassWithin(std::chrono::seconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return opened_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

struct FakeOutcomes {
  std::string path;
  std::string folder = "F";
  bool placed = true;
  std::uint64_t bytes = 10;
  platform::ErrorCode durable = 0;
  platform::ErrorCode place = 0;
  platform::ErrorCode folderSync = 0;
  bool oldStays = false;    // its old archive cannot be removed
  Gate* removal = nullptr;  // holds the removal of the old archive
  Gate* kept = nullptr;     // opened once the archive keeps its place
  // Handed over to be filled (WaitFilled):
  std::vector<platform::ErrorCode> fillFaults = {};  // the I/O error of each fill, if any
  Gate* fill = nullptr;                              // holds the fill
  std::thread::id* filledOn = nullptr;               // gets the thread that filled it
};

class FakeCopy : public WaitingCopy {
 public:
  // `ends` gets what happens once the archive is in place.
  FakeCopy(FakeOutcomes outcomes, Journal& journal, Journal& ends)
      : outcomes_(std::move(outcomes)), journal_(journal), ends_(ends) {}
  ~FakeCopy() override {
    if (!inPlace_) journal_.Add("rolled back " + outcomes_.path);
  }

  void Fill() override {
    if (outcomes_.fill != nullptr) outcomes_.fill->Pass();
    if (outcomes_.filledOn != nullptr) *outcomes_.filledOn = std::this_thread::get_id();
    journal_.Add("fill " + outcomes_.path);
    const std::size_t fill = fills_++;
    if (fill < outcomes_.fillFaults.size() && outcomes_.fillFaults[fill] != 0) {
      failure_ = std::make_exception_ptr(EInOutError(outcomes_.fillFaults[fill], outcomes_.path));
    }
  }
  std::exception_ptr FillFailure() const override { return failure_; }
  void StartAgain() override {
    journal_.Add("start again " + outcomes_.path);
    failure_ = nullptr;
  }

  const std::string& ArchivePath() const override { return outcomes_.path; }
  std::uint64_t Bytes() const override { return outcomes_.bytes; }
  std::string FolderKey() const override { return outcomes_.folder; }
  platform::ErrorCode MakeDurable() override {
    journal_.Add("durable " + outcomes_.path);
    return outcomes_.durable;
  }
  platform::ErrorCode TakeArchivesPlace() override {
    journal_.Add("place " + outcomes_.path);
    return outcomes_.place;
  }
  platform::ErrorCode SyncFolder() override {
    journal_.Add("sync folder " + outcomes_.folder);
    return outcomes_.folderSync;
  }
  platform::ErrorCode Complete(platform::ErrorCode folderSync) override {
    journal_.Add((folderSync == 0 ? "keep " : "give back ") + outcomes_.path);
    inPlace_ = folderSync == 0;
    if (outcomes_.kept != nullptr) outcomes_.kept->Open();
    return folderSync;
  }
  void RemoveOld() override {
    if (outcomes_.removal != nullptr) outcomes_.removal->Pass();
    ends_.Add("remove old " + outcomes_.path);
    oldRemoved_ = !outcomes_.oldStays;
  }
  void NoteRemoval(RunWindow& window) const override {
    if (!oldRemoved_) window.NoteLeftover("old " + outcomes_.path);
  }
  void CountIn(RunWindow& window) const override {
    ends_.Add("count " + outcomes_.path);
    if (outcomes_.placed) {
      ++RunCounters.CommentedCount;
    } else {
      window.AppendReportLine(report_text::Failed(outcomes_.path));
    }
  }

 private:
  FakeOutcomes outcomes_;
  Journal& journal_;
  Journal& ends_;
  bool inPlace_ = false;
  bool oldRemoved_ = false;
  std::size_t fills_ = 0;
  std::exception_ptr failure_;
};

class CommitBatchTest : public ::testing::Test {
 protected:
  void SetUp() override { RunCounters = TRunCounters{}; }

  void Wait(CommitBatch& batch, FakeOutcomes outcomes) {
    batch.Wait(std::make_unique<FakeCopy>(std::move(outcomes), journal, ends));
  }
  void WaitFilled(CommitBatch& batch, FakeOutcomes outcomes) {
    batch.WaitFilled(std::make_unique<FakeCopy>(std::move(outcomes), journal, ends));
  }

  // The walk comes by until the committed batch has counted `count`
  // archives, or a minute has passed.
  static bool GivenOutWhenTheWalkComesBy(CommitBatch& batch, std::int32_t count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (RunCounters.CommentedCount < count && std::chrono::steady_clock::now() < limit) {
      batch.ProcessPendingMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return RunCounters.CommentedCount == count;
  }

  Journal journal;
  Journal ends;
  RecordingWindow window;
  CommitBatchLimits roomy{100, 1000};
};

}  // namespace

TEST_F(CommitBatchTest, TheReportReadsAsIfEachArchiveHadBeenCommittedAlone) {
  CommitBatch batch(window, roomy);
  Wait(batch, {"a.zip"});
  batch.AppendReportLine("walk line after a");
  Wait(batch, {"b.zip", "F", /*placed=*/false});
  for (const std::string& line : StopLines()) batch.AppendReportLine(line);
  Wait(batch, {"c.zip", "F", true, 10, 0, platform::kErrorSharingViolation});
  Wait(batch, {"d.zip"});

  // Nothing is given out before the copies are durable and in place.
  EXPECT_TRUE(window.report.empty());
  EXPECT_EQ(RunCounters.CommentedCount, 0);
  batch.Flush();

  Lines expected = {"walk line after a", report_text::Failed("b.zip")};
  for (const std::string& line : StopLines()) expected.push_back(line);
  expected.push_back(FailedWithCodeLine("c.zip", platform::kErrorSharingViolation));
  EXPECT_EQ(window.report, expected);
  EXPECT_EQ(RunCounters.CommentedCount, 2);  // a and d

  // Once nothing waits, lines pass at once.
  batch.AppendReportLine("later");
  EXPECT_EQ(window.report.back(), "later");
}

TEST_F(CommitBatchTest, AllCopiesAreDurableBeforeAnyTakesItsPlaceAndFoldersAreSyncedOnce) {
  CommitBatch batch(window, roomy);
  Wait(batch, {"x/1.zip", "x"});
  Wait(batch, {"y/2.zip", "y"});
  Wait(batch, {"x/3.zip", "x"});
  batch.Flush();

  const Lines events = journal.Events();
  ASSERT_EQ(events.size(), 3u + 3u + 2u + 3u);
  for (const char* path : {"x/1.zip", "y/2.zip", "x/3.zip"}) {
    EXPECT_LT(journal.At(std::string("durable ") + path), journal.At("place x/1.zip"));
  }
  // The archives take their places in the walk's order, then the folders.
  EXPECT_EQ(Lines(events.begin() + 3, events.begin() + 6),
            (Lines{"place x/1.zip", "place y/2.zip", "place x/3.zip"}));
  EXPECT_GT(journal.At("sync folder x"), journal.At("place x/3.zip"));
  EXPECT_GT(journal.At("sync folder y"), journal.At("place x/3.zip"));
  // Each place is kept only once its folder is synced.
  EXPECT_GT(journal.At("keep x/1.zip"), journal.At("sync folder x"));
  EXPECT_GT(journal.At("keep y/2.zip"), journal.At("sync folder y"));
  EXPECT_EQ(RunCounters.CommentedCount, 3);
}

TEST_F(CommitBatchTest, AFailureStaysWithItsCopyOrItsFolder) {
  CommitBatch batch(window, roomy);
  Wait(batch, {"x/1.zip", "x", true, 10, platform::kErrorDevice});
  Wait(batch, {"x/2.zip", "x"});
  Wait(batch, {"y/3.zip", "y", true, 10, 0, 0, platform::kErrorDevice});
  Wait(batch, {"y/4.zip", "y"});
  batch.Flush();

  // A copy that could not be made durable never takes its archive's place.
  EXPECT_EQ(journal.At("place x/1.zip"), -1);
  // An archive whose folder could not be synced gets its place back and does
  // not count: the whole folder fails, even the copy whose own call went well.
  EXPECT_NE(journal.At("give back y/3.zip"), -1);
  EXPECT_NE(journal.At("give back y/4.zip"), -1);
  EXPECT_EQ(window.report, (Lines{FailedWithCodeLine("x/1.zip", platform::kErrorDevice),
                                  FailedWithCodeLine("y/3.zip", platform::kErrorDevice),
                                  FailedWithCodeLine("y/4.zip", platform::kErrorDevice)}));
  EXPECT_EQ(RunCounters.CommentedCount, 1);
}

// A full batch is committed on its own thread while the walk goes on; it is
// given out when the walk comes by, before the lines that came after it.
TEST_F(CommitBatchTest, AFullBatchIsCommittedWhileTheNextFillsAndGivenOutWhenTheWalkComesBy) {
  const struct {
    const char* name;
    CommitBatchLimits limits;
  } kCases[] = {
      {"the number of copies reached", {3, 1000}},
      {"the bytes reached", {100, 30}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    RunCounters = TRunCounters{};
    window.report.clear();
    CommitBatch batch(window, c.limits);
    Gate kept;
    Wait(batch, {"1.zip"});
    Wait(batch, {"2.zip", "F", /*placed=*/false});
    FakeOutcomes last{"3.zip"};
    last.kept = &kept;
    Wait(batch, last);
    batch.AppendReportLine("after the batch");
    Wait(batch, {"4.zip"});
    ASSERT_TRUE(kept.PassWithin(std::chrono::seconds(60)));  // committed without a flush
    EXPECT_TRUE(window.report.empty());
    ASSERT_TRUE(GivenOutWhenTheWalkComesBy(batch, 2));
    EXPECT_EQ(window.report, (Lines{report_text::Failed("2.zip")}));
    EXPECT_EQ(RunCounters.CommentedCount, 2);
    batch.Flush();
    EXPECT_EQ(window.report, (Lines{report_text::Failed("2.zip"), "after the batch"}));
    EXPECT_EQ(RunCounters.CommentedCount, 3);
  }
}

TEST_F(CommitBatchTest, ABatchNeverFlushedRollsItsCopiesBackAndReportsNothing) {
  {
    CommitBatch batch(window, roomy);
    Wait(batch, {"1.zip"});
    batch.AppendReportLine("held");
  }
  EXPECT_EQ(journal.Events(), Lines{"rolled back 1.zip"});
  EXPECT_TRUE(window.report.empty());
  EXPECT_EQ(RunCounters.CommentedCount, 0);
}

// The old archives go once every archive of the batch has counted, and only
// those of copies that took their places; one that stays is named.
TEST_F(CommitBatchTest, OldArchivesGoAfterTheArchivesCounted) {
  CommitBatch batch(window, roomy);
  Wait(batch, {"x/1.zip", "x"});
  Wait(batch, {"y/2.zip", "y", true, 10, 0, platform::kErrorSharingViolation});
  FakeOutcomes stays{"x/3.zip", "x"};
  stays.oldStays = true;
  Wait(batch, stays);
  batch.Flush();

  EXPECT_EQ(ends.At("remove old y/2.zip"), -1);
  for (const char* removed : {"x/1.zip", "x/3.zip"}) {
    EXPECT_GT(ends.At(std::string("remove old ") + removed), ends.At("count x/3.zip"));
  }
  EXPECT_EQ(window.leftovers, Lines{"old x/3.zip"});
  EXPECT_EQ(RunCounters.CommentedCount, 2);
}

// A full batch's old archives go while the next batch fills; a flush waits
// for them, serving the window.
TEST_F(CommitBatchTest, OldArchivesGoWhileTheNextBatchFills) {
  CommitBatch batch(window, CommitBatchLimits{2, 1000});
  Gate removal;
  FakeOutcomes first{"1.zip"};
  first.removal = &removal;
  Wait(batch, first);
  Gate kept;
  FakeOutcomes second{"2.zip"};
  second.kept = &kept;
  Wait(batch, second);
  ASSERT_TRUE(kept.PassWithin(std::chrono::seconds(60)));
  ASSERT_TRUE(GivenOutWhenTheWalkComesBy(batch, 2));
  bool servedWhileRemoving = false;
  window.onProcess = [&](RecordingWindow&) {
    servedWhileRemoving = servedWhileRemoving || ends.At("remove old 1.zip") == -1;
    removal.Open();
  };
  Wait(batch, {"3.zip"});
  EXPECT_EQ(ends.At("remove old 1.zip"), -1);
  batch.Flush();
  EXPECT_TRUE(servedWhileRemoving);
  EXPECT_NE(ends.At("remove old 1.zip"), -1);
  EXPECT_EQ(RunCounters.CommentedCount, 3);
}

// A click on "Dur" while the batch is synced is handled then, and its lines
// come behind those of the archives that were being finished.
TEST_F(CommitBatchTest, AClickDuringTheCommitIsHandledAndItsLinesComeBehind) {
  CommitBatch batch(window, roomy);
  bool clicked = false;
  window.onProcess = [&](RecordingWindow&) {
    if (clicked) return;
    clicked = true;
    batch.AppendReportLine("stop line");
  };
  Wait(batch, {"1.zip", "F", false});
  batch.Flush();
  EXPECT_TRUE(clicked);
  EXPECT_EQ(window.report, (Lines{report_text::Failed("1.zip"), "stop line"}));
}

TEST_F(CommitBatchTest, CopiesAreFilledOffTheWindowsThreadWhichIsServedMeanwhile) {
  Gate fill;
  std::thread::id filledOn;
  window.onProcess = [&](RecordingWindow&) { fill.Open(); };
  {
    CommitBatch batch(window, roomy);
    FakeOutcomes a{"a.zip"};
    a.fill = &fill;  // the fill waits until the window has been served
    a.filledOn = &filledOn;
    WaitFilled(batch, a);
    WaitFilled(batch, {"b.zip"});
    batch.Flush();
  }
  EXPECT_GT(window.processings, 0);
  EXPECT_NE(filledOn, std::this_thread::get_id());
  EXPECT_LT(journal.At("fill a.zip"), journal.At("durable a.zip"));
  EXPECT_LT(journal.At("fill b.zip"), journal.At("place a.zip"));
  EXPECT_EQ(RunCounters.CommentedCount, 2);
}

TEST_F(CommitBatchTest, AFailedFillEndsTheRunAtItsTurnAndWhatCameAfterItGoesUnreported) {
  CommitBatch batch(window, roomy);
  WaitFilled(batch, {"a.zip"});
  batch.AppendReportLine("walk line after a");
  FakeOutcomes b{"b.zip"};
  b.fillFaults = {platform::kErrorDevice};
  WaitFilled(batch, b);
  batch.AppendReportLine("walk line after b");
  WaitFilled(batch, {"c.zip"});
  WaitFilled(batch, {"d.zip", "F", /*placed=*/false});

  try {
    batch.Flush();
    ADD_FAILURE() << "the failed fill did not end the run";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.ArchivePath(), "b.zip");
    EXPECT_EQ(failure.Code(), platform::kErrorDevice);
  }
  EXPECT_EQ(window.report, Lines{"walk line after a"});
  EXPECT_EQ(RunCounters.CommentedCount, 1);  // a
  EXPECT_GE(journal.At("keep a.zip"), 0);
  for (const char* path : {"b.zip", "c.zip", "d.zip"}) {
    EXPECT_EQ(journal.At(std::string("place ") + path), -1) << path;
    EXPECT_GE(journal.At(std::string("rolled back ") + path), 0) << path;
  }
  EXPECT_EQ(journal.At("start again b.zip"), -1);  // a fault of the disk is not a lack of room
  // Nothing is left to give out.
  batch.Flush();
  EXPECT_EQ(window.report, Lines{"walk line after a"});
}

// b finds no room that c, filled beside it, took; filled again one after
// another, b has room and c has none, as with one copy at a time.
TEST_F(CommitBatchTest, ACopyWithoutRoomIsFilledAgainAfterThoseBehindItGaveTheirsBack) {
  CommitBatch batch(window, roomy);
  WaitFilled(batch, {"a.zip"});
  FakeOutcomes b{"b.zip"};
  b.fillFaults = {platform::kErrorDiskFull};
  WaitFilled(batch, b);
  FakeOutcomes c{"c.zip"};
  c.fillFaults = {0, platform::kErrorDiskFull};
  WaitFilled(batch, c);
  WaitFilled(batch, {"d.zip"});

  try {
    batch.Flush();
    ADD_FAILURE() << "the copy without room did not end the run";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.ArchivePath(), "c.zip");
    EXPECT_EQ(failure.Code(), platform::kErrorDiskFull);
  }
  EXPECT_EQ(RunCounters.CommentedCount, 2);  // a and b
  EXPECT_EQ(journal.At("start again a.zip"), -1);
  const Lines events = journal.Events();
  const auto after = [&events](std::size_t from, const std::string& event) {
    return std::find(events.begin() + static_cast<std::ptrdiff_t>(from), events.end(), event) -
           events.begin();
  };
  const auto bAgain = after(0, "start again b.zip");
  const auto cAgain = after(0, "start again c.zip");
  const auto dAgain = after(0, "start again d.zip");
  ASSERT_LT(std::max({bAgain, cAgain, dAgain}), static_cast<std::ptrdiff_t>(events.size()));
  const auto bFilled = after(static_cast<std::size_t>(bAgain), "fill b.zip");
  const auto cFilled = after(static_cast<std::size_t>(cAgain), "fill c.zip");
  EXPECT_GT(bFilled, std::max({bAgain, cAgain, dAgain}));  // all room given back first
  EXPECT_GT(cFilled, bFilled);
  EXPECT_EQ(after(static_cast<std::size_t>(dAgain), "fill d.zip"),
            static_cast<std::ptrdiff_t>(events.size()));  // the run ended at c
  EXPECT_GE(journal.At("keep b.zip"), 0);
  EXPECT_EQ(journal.At("place c.zip"), -1);
  EXPECT_GE(journal.At("rolled back d.zip"), 0);
}

// The same when b's batch was full and went to be committed: the copies of
// the batch after it give their room back too.
TEST_F(CommitBatchTest, ACopyWithoutRoomIsFilledAgainWithTheNextBatchToo) {
  CommitBatch batch(window, CommitBatchLimits{2, 1000});
  WaitFilled(batch, {"a.zip"});
  FakeOutcomes b{"b.zip"};
  b.fillFaults = {platform::kErrorDiskFull};
  WaitFilled(batch, b);  // full: committed while c fills
  FakeOutcomes c{"c.zip"};
  c.fillFaults = {0, platform::kErrorDiskFull};
  WaitFilled(batch, c);

  try {
    batch.Flush();
    ADD_FAILURE() << "the copy without room did not end the run";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.ArchivePath(), "c.zip");
  }
  EXPECT_EQ(RunCounters.CommentedCount, 2);  // a and b
  EXPECT_GE(journal.At("start again c.zip"), 0);
  EXPECT_GE(journal.At("keep b.zip"), 0);
  EXPECT_EQ(journal.At("place c.zip"), -1);
}

// Two full batches commit at once; when a fill of the first failed, the
// second is never put in place, even though its own copies are whole.
TEST_F(CommitBatchTest, ABatchAfterOneWithAFailedFillIsNeverPutInPlace) {
  CommitBatch batch(window, CommitBatchLimits{2, 1000});
  WaitFilled(batch, {"a.zip"});
  FakeOutcomes b{"b.zip"};
  b.fillFaults = {platform::kErrorDevice};
  WaitFilled(batch, b);  // full: committing
  WaitFilled(batch, {"c.zip"});
  WaitFilled(batch, {"d.zip"});  // full: committing beside it
  WaitFilled(batch, {"e.zip"});

  try {
    batch.Flush();
    ADD_FAILURE() << "the failed fill did not end the run";
  } catch (const EInOutError& failure) {
    EXPECT_EQ(failure.ArchivePath(), "b.zip");
  }
  EXPECT_EQ(RunCounters.CommentedCount, 1);  // a
  for (const char* path : {"c.zip", "d.zip", "e.zip"}) {
    EXPECT_EQ(journal.At(std::string("place ") + path), -1) << path;
    EXPECT_GE(journal.At(std::string("rolled back ") + path), 0) << path;
  }
}
