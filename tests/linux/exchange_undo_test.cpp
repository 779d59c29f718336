// The undo of an exchange of names looks first: it puts the names back while
// the archive's name still leads to the copy, and leaves a file that another
// program put under the archive's name since (a blind second exchange would
// hide that file under the copy's name, where the copy's removal takes it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "exchange_undo_posix.h"
#include "scratch_folder.h"

namespace {

struct Case {
  const char* name;
  bool savedOverTheArchive;  // by another program, after the exchange
  bool undone;
  const char* archiveAfter;
  const char* copyNameAfter;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"names_as_the_exchange_left_them", false, true, "arsiv", "kopya"},
    {"a_file_saved_over_the_archive_since", true, false, "yeni", "arsiv"},
};

class ExchangeUndoTest : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ExchangeUndoTest, PutsTheNamesBackOnlyWhileTheArchiveNameLeadsToTheCopy) {
  const Case& c = GetParam();
  ScratchFolder scratch;
  WriteFileBytes(scratch / "a.zip", "arsiv");
  WriteFileBytes(scratch / ".kopya", "kopya");
  const int folder = ::open(scratch.path().c_str(), O_RDONLY | O_DIRECTORY);
  const int copy = ::open((scratch / ".kopya").c_str(), O_RDONLY);
  ASSERT_GE(folder, 0);
  ASSERT_GE(copy, 0);
  ASSERT_EQ(::renameat2(folder, ".kopya", folder, "a.zip", RENAME_EXCHANGE), 0);
  if (c.savedOverTheArchive) {
    WriteFileBytes(scratch / "yeni", "yeni");
    ASSERT_EQ(::rename((scratch / "yeni").c_str(), (scratch / "a.zip").c_str()), 0);
  }

  EXPECT_EQ(platform::posix::UndoExchange(folder, ".kopya", "a.zip", copy), c.undone);
  EXPECT_EQ(ReadFileBytes(scratch / "a.zip"), c.archiveAfter);
  EXPECT_EQ(ReadFileBytes(scratch / ".kopya"), c.copyNameAfter);
  ::close(copy);
  ::close(folder);
}

INSTANTIATE_TEST_SUITE_P(Undo, ExchangeUndoTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });
