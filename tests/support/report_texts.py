"""Every text of the Report and of its summary, as the tests expect them.

The one source of these texts for the tests: the Python tests import this
module, the C++ tests include the header that it writes (report_texts.h
reads it), and the shell tests run it for their lines. The core's
report test holds them against the Report's own lines byte for byte.

Lines are UTF-8 bytes, as zelvora-cli writes them on Linux:

    python3 report_texts.py failed PATH
    python3 report_texts.py failed-with-code PATH CODE
    python3 report_texts.py summary SUBFOLDERS FILES ZIP_FILES COMMENTED
    python3 report_texts.py cpp-header OUTPUT   the C++ texts, UTF-8 and Windows-1254

The first three print their lines, each ended by a line feed, for the shell
tests (expected=$(python3 report_texts.py ...) drops the last one).
"""

import os
import sys

# The fragments, as text. A line is made of them, the paths and the numbers.
TEXTS = {
    # the writer's mark behind an archive that did not end as the run asks
    "FAILED": " - Başarısız !",
    # behind the mark, for an archive or a folder that failed with an error number
    "WITH_CODE": " Hata Kodu : ",
    # a click on "Dur"; an empty line follows it
    "STOPPED": "İşlem kullanıcı tarafından sonlandırıldı !",
    # the summary, after its empty line
    "SUBFOLDERS": "Bulunan Alt Klasör Sayısı : ",
    "FILES": "Bulunan Dosya Sayısı : ",
    "FOUND": "Bulunan ",
    "ZIP_FILES_OF": " adet zip dosyasından, ",
    "COMMENTED": " tanesine yorum eklendi.",
    "STRIPPED": " tanesinin yorumu silindi.",
}

# Which fragment ends the Report line of an outcome of an archive (its name
# in stamping/archive_outcomes.h); None for an outcome without a line.
# "FAILED_WITH_CODE" lines go on with the error number. An outcome is named
# here once a test other than the Report's own expects its line.
OUTCOME_LINES = {
    "Commented": None,
    "Stripped": None,
    "NothingToStrip": None,
    "AlreadyCommented": "FAILED",
    "NoEndRecord": "FAILED",
    "Padded": "FAILED",
    "CommentTooLong": "FAILED",
    "TwoEndRecords": "FAILED",
    "ChangedUnderCopy": "FAILED",
    "ErrorNumber": "FAILED_WITH_CODE",
}

FAILED = TEXTS["FAILED"].encode()
FAILED_WITH_CODE = (TEXTS["FAILED"] + TEXTS["WITH_CODE"]).encode()
STOPPED = TEXTS["STOPPED"].encode()
SUBFOLDERS = TEXTS["SUBFOLDERS"].encode()
FILES = TEXTS["FILES"].encode()
FOUND = TEXTS["FOUND"].encode()
COMMENTED = TEXTS["COMMENTED"].encode()
STRIPPED = TEXTS["STRIPPED"].encode()


def _number(value):
    return str(value).encode()


def failed(path):
    """The line of an archive that did not end as the run's mode asks."""
    return path + FAILED


def failed_with_code(path, code):
    """The line of an archive or a folder that failed with an error number."""
    return path + FAILED_WITH_CODE + _number(code)


def outcome_line(outcome, path, code=0):
    """The Report line of an archive with this outcome; None when it has none."""
    ending = OUTCOME_LINES[outcome]
    if ending is None:
        return None
    if ending == "FAILED_WITH_CODE":
        return failed_with_code(path, code)
    return path + TEXTS[ending].encode()


def in_out_error(path, message):
    """The line of an I/O error that ended the run, in place of the summary."""
    return path + FAILED + b" " + message


def stop_lines():
    return [STOPPED, b""]


def found_zip_files(zip_files):
    return FOUND + _number(zip_files) + TEXTS["ZIP_FILES_OF"].encode()


def commented_count(zip_files, commented):
    """The summary's last line."""
    return found_zip_files(zip_files) + _number(commented) + COMMENTED


def stripped_count(zip_files, stripped):
    """The summary's last line in a run that removes comments."""
    return found_zip_files(zip_files) + _number(stripped) + STRIPPED


def summary(subfolders, files, zip_files, commented):
    """The empty line and the three lines that end a run."""
    return [
        b"",
        SUBFOLDERS + _number(subfolders),
        FILES + _number(files),
        commented_count(zip_files, commented),
    ]


def summary_text(subfolders, files, zip_files, commented):
    """The summary as zelvora-cli writes it, every line ended."""
    return b"".join(line + b"\n" for line in summary(subfolders, files, zip_files, commented))


# ------------------------------------------------------------ other languages


def _cpp_bytes(data):
    # Octal escapes end after three digits, so no following letter joins them.
    return '"' + "".join(chr(b) if 32 <= b < 127 and chr(b) not in '"\\' else "\\%03o" % b
                         for b in data) + '"'


def _constant(name):
    return "k" + "".join(part.capitalize() for part in name.split("_"))


def cpp_header():
    lines = [
        "// Written by tests/support/report_texts.py from its texts; not edited by hand.",
        "#pragma once",
        "",
        "#include <string>",
        "",
        '#include "archive_outcomes.h"',
        "",
        "namespace report_text_fragments {",
        "",
    ]
    for name, text in TEXTS.items():
        constant = _constant(name)
        lines += [
            "#ifdef _WIN32",
            f"inline const std::string {constant} = {_cpp_bytes(text.encode('cp1254'))};",
            "#else",
            f"inline const std::string {constant} = {_cpp_bytes(text.encode())};",
            "#endif",
        ]
    lines += [
        "",
        "// The fragment that ends each outcome's line, null for none, and whether",
        "// the error number follows it.",
        "struct OutcomeEnding {",
        "  ArchiveOutcome outcome;",
        "  const std::string* text;",
        "  bool withCode;",
        "};",
        "",
        "inline const OutcomeEnding kOutcomeEndings[] = {",
    ]
    for outcome, ending in OUTCOME_LINES.items():
        if ending is None:
            lines.append(f"    {{ArchiveOutcome::{outcome}, nullptr, false}},")
        elif ending == "FAILED_WITH_CODE":
            lines.append(f"    {{ArchiveOutcome::{outcome}, &kFailed, true}},")
        else:
            lines.append(f"    {{ArchiveOutcome::{outcome}, &{_constant(ending)}, false}},")
    lines += ["};", "", "}  // namespace report_text_fragments", ""]
    return "\n".join(lines)


def _lines_of(arguments):
    words = [os.fsencode(argument) for argument in arguments[1:]]
    if arguments[:1] == ["failed"] and len(words) == 1:
        return [failed(words[0])]
    if arguments[:1] == ["failed-with-code"] and len(words) == 2:
        return [failed_with_code(words[0], int(words[1]))]
    if arguments[:1] == ["summary"] and len(words) == 4:
        return summary(*(int(word) for word in words))
    return None


def main(arguments):
    lines = _lines_of(arguments)
    if lines is not None:
        sys.stdout.buffer.write(b"".join(line + b"\n" for line in lines))
        return 0
    if len(arguments) == 2 and arguments[0] == "cpp-header":
        with open(arguments[1], "w", encoding="ascii") as header:
            header.write(cpp_header())
        return 0
    sys.stderr.write(__doc__)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
