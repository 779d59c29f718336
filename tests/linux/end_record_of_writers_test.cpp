// The end record of archives made by real ZIP writers is found where
// Python's zipfile finds it, with the comment it reads.
#include <gtest/gtest.h>

#include <string>

#include "bytes_reader.h"
#include "command.h"
#include "scratch_folder.h"
#include "zip_end_record.h"

namespace {

// Each writer leaves its archive in out.zip, in a folder that holds a.txt.
struct Writer {
  const char* name;
  const char* commandLine;
  bool padded;
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

const Writer kWriters[] = {
    {"infozip", "zip -q out.zip a.txt", false},
    {"infozip_with_comment", "echo 'kendi yorumu' | zip -q -z out.zip a.txt", false},
    {"infozip_zip64", "zip -q -fz out.zip a.txt", false},
    {"python_deflated",
     "python3 -c 'import zipfile; z = zipfile.ZipFile(\"out.zip\", \"w\", zipfile.ZIP_DEFLATED); "
     "z.write(\"a.txt\"); z.comment = b\"py\"; z.close()'",
     false},
    {"python_zip64_many_entries",
     "python3 -c 'import zipfile; z = zipfile.ZipFile(\"out.zip\", \"w\"); "
     "[z.writestr(\"d/%d\" % i, b\"\") for i in range(70000)]; z.close()'",
     false},
    {"sevenzip", "7z a -bd -tzip out.zip a.txt >/dev/null", false},
    {"bsdtar_to_a_file", "bsdtar --format zip -cf out.zip a.txt", false},
    {"bsdtar_to_a_pipe", "bsdtar --format zip -cf - a.txt | cat >out.zip", true},
    {"self_extracting", "zip -q in.zip a.txt && (head -c 5000 /dev/urandom; cat in.zip) >out.zip",
     false},
    {"self_extracting_adjusted",
     "zip -q in.zip a.txt && (head -c 5000 /dev/urandom; cat in.zip) >out.zip && zip -q -A out.zip",
     false},
};

// Python's own reading: where the end record begins and how long its comment
// is. Since a security update of Python 3.11 (Debian's 3.11.2-6+deb12u9),
// the location of a ZIP64 archive is where its ZIP64 end record begins; the
// end record follows that record and its locator.
const char* const kPythonReading = R"(
import sys, zipfile
with open(sys.argv[1], "rb") as f:
    record = zipfile._EndRecData(f)
    location = record[zipfile._ECD_LOCATION]
    f.seek(location)
    if f.read(4) == zipfile.stringEndArchive64:
        location += zipfile.sizeEndCentDir64 + zipfile.sizeEndCentDir64Locator
print(location, len(record[zipfile._ECD_COMMENT]))
)";

class WriterArchiveTest : public ::testing::TestWithParam<Writer> {};

}  // namespace

TEST_P(WriterArchiveTest, HasItsEndRecordFoundWherePythonFindsIt) {
  ScratchFolder scratch;
  WriteFileBytes(scratch / "a.txt", std::string(20000, 'z') + "son\n");
  const CommandResult made =
      RunCommand("cd " + ShellQuote(scratch.path()) + " && " + GetParam().commandLine);
  ASSERT_EQ(made.exitStatus, 0);
  const std::string bytes = ReadFileBytes(scratch / "out.zip");

  const ZipEndRecord record = LocateZipEndRecord(bytes.size(), ReaderOf(bytes));
  ASSERT_TRUE(record.found);
  const std::string reading = RunPython(kPythonReading, ShellQuote(scratch / "out.zip")).output;
  EXPECT_EQ(reading,
            std::to_string(record.offset) + " " + std::to_string(record.commentLength) + "\n");
  EXPECT_EQ(record.paddingLength > 0, GetParam().padded);
  EXPECT_EQ(record.offset + kEndRecordSize + record.commentLength + record.paddingLength,
            bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterArchiveTest, ::testing::ValuesIn(kWriters),
                         [](const ::testing::TestParamInfo<Writer>& info) {
                           return std::string(info.param.name);
                         });
