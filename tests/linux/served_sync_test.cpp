// The sync of a large archive's copy runs beside the window, which is served
// meanwhile: the window counts the processings that happen while the
// thread of the sync runs.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "process_threads.h"
#include "program_values.h"
#include "recording_window.h"
#include "scratch_folder.h"
#include "zip_comment_writer.h"
#include "zip_fixture.h"

TEST(ServedSync, TheWindowIsServedWhileALargeCopyIsSynced) {
  ScratchFolder scratch;
  MakeFolders(scratch / "tmp");
  UseTempFolder(scratch / "tmp/");
  const std::string archive = scratch / "arsiv.zip";
  const std::string original = StoredZipOfSize(64u * 1024 * 1024);
  WriteFileBytes(archive, original);
  RunCounters = TRunCounters{};
  RecordingWindow window;
  int servedBesideTheSync = 0;
  window.onProcess = [&](RecordingWindow&) { servedBesideTheSync += SyncThreadRuns(); };

  ASSERT_EQ(AddZipComment(archive, "yorum", window), 0);
  EXPECT_EQ(RunCounters.CommentedCount, 1);
  EXPECT_GE(servedBesideTheSync, 1);
  struct stat info {};
  ASSERT_EQ(::stat(archive.c_str(), &info), 0);
  EXPECT_EQ(static_cast<std::size_t>(info.st_size), original.size() + 5);
}
