// --replace and --strip act only on the end record that every common reader
// takes: over crafted archives whose comment holds another end record, the
// entries and the comment that Python's zipfile, Info-ZIP's unzip, bsdtar
// and 7-Zip see are the same before and after the run, and a refused archive
// has its Report line. Each reader's view is taken by the reader itself.
#include <gtest/gtest.h>

#include <string>

#include "command.h"
#include "report_texts.h"
#include "scratch_folder.h"
#include "zip_fixture.h"

namespace {

const std::string kFakeRecord = std::string("PK\x05\x06", 4) + std::string(18, '\0');

std::string Little16(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Everything each reader tells of the archive: its entries and its comment,
// or its error.
std::string ReadersView(const std::string& path) {
  const std::string quoted = ShellQuote(path);
  const char* const python = R"(
import sys, zipfile
try:
    with zipfile.ZipFile(sys.argv[1]) as z:
        print(z.namelist(), z.comment)
except Exception as e:
    print("error", type(e).__name__)
)";
  std::string view = "zipfile: " + RunPython(python, quoted).output;
  view += "unzip: " + RunCommand("unzip -Z1 " + quoted + " 2>&1; unzip -zq " + quoted +
                                 " 2>&1 | od -c | head -3")
                          .output;
  view += "bsdtar: " + RunCommand("bsdtar -tf " + quoted + " 2>&1").output;
  view +=
      "7z: " + RunCommand("7z l -ba -slt " + quoted + " 2>&1 | grep -E '^(Path|Comment) ='").output;
  return view;
}

struct Case {
  const char* name;
  std::string comment;  // the archive's own comment
  const char* mode;
  bool refused;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"replace_over_a_record_whose_comment_runs_past_the_end",
     kFakeRecord.substr(0, 20) + Little16(16), "--replace", true},
    {"strip_a_record_whose_comment_runs_past_the_end", kFakeRecord.substr(0, 20) + Little16(16),
     "--strip", true},
    {"replace_over_a_record_followed_by_more", kFakeRecord + "tail", "--replace", true},
    {"strip_a_record_followed_by_more", kFakeRecord + "tail", "--strip", true},
    {"replace_over_a_cut_signature", "abcPK\x05\x06", "--replace", true},
    {"replace_over_a_record_on_another_disk",
     "x" + kFakeRecord.substr(0, 4) + '\x01' + kFakeRecord.substr(5), "--replace", true},
    {"replace_plain_comment", "eski yorum", "--replace", false},
    {"strip_plain_comment", "eski yorum", "--strip", false},
};

class ReadersAgreementTest : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ReadersAgreementTest, ActsOnlyWhereEveryReaderTakesTheSameRecord) {
  const Case& c = GetParam();
  ScratchFolder scratch;
  MakeFolders(scratch / "Arsiv");
  const std::string archive = scratch / "Arsiv/a.zip";
  WriteFileBytes(archive, StoredZip({{"a.txt", "merhaba"}, {"b/c.txt", "dünya"}}, c.comment));
  const std::string before = ReadersView(archive);
  const std::string bytesBefore = ReadFileBytes(archive);

  const std::string comment = std::string(c.mode) == "--strip" ? "" : " --comment yeni";
  const CommandResult run = RunCommand(ShellQuote(ZELVORA_CLI) + " " + c.mode + comment + " " +
                                       ShellQuote(scratch / "Arsiv/"));
  const std::string after = ReadersView(archive);
  if (c.refused) {
    EXPECT_EQ(ReadFileBytes(archive), bytesBefore);
    EXPECT_NE(run.output.find(report_text::Failed(archive)), std::string::npos) << run.output;
    EXPECT_NE(run.exitStatus, 0);
    EXPECT_EQ(after, before);
    return;
  }
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(ReadFileBytes(archive), bytesBefore);
  // The entries stay; only the comment changed.
  EXPECT_EQ(RunCommand("unzip -Z1 " + ShellQuote(archive)).output, "a.txt\nb/c.txt\n");
  EXPECT_EQ(RunCommand("bsdtar -tf " + ShellQuote(archive)).output, "a.txt\nb/c.txt\n");
  EXPECT_EQ(RunCommand("unzip -tq " + ShellQuote(archive) + " >/dev/null && 7z t " +
                       ShellQuote(archive) + " >/dev/null && echo ok")
                .output,
            "ok\n");
}

INSTANTIATE_TEST_SUITE_P(Crafted, ReadersAgreementTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });
