"""zelvora-cli's own texts follow LC_MESSAGES: Turkish where it is Turkish,
English otherwise; the Report is the same bytes in every language. The
Turkish locale is compiled for the test into its own folder (LOCPATH)."""

import os
import shutil
import subprocess
import unittest

import reltools
import report_texts
from archives import zip_bytes
from reltools import scratch_folder

TURKISH = "tr"
ENGLISH = "en"
TEXTS = {
    TURKISH: {
        "usage": "Kullanım: zelvora-cli ",
        "unknown": "zelvora-cli: tanınmayan seçenek: --bilinmeyen\n",
        "hint": "zelvora-cli: zaten yorumu olan arşiv sayısı: 1;",
    },
    ENGLISH: {
        "usage": "Usage: zelvora-cli ",
        "unknown": "zelvora-cli: unknown option: --bilinmeyen\n",
        "hint": "zelvora-cli: archives that already had a comment: 1;",
    },
}
# The locale variables of each case; every other one is unset.
CASES = [
    ({"LC_ALL": "tr_TR.UTF-8"}, TURKISH),
    ({"LANG": "C.UTF-8", "LC_MESSAGES": "tr_TR.UTF-8"}, TURKISH),
    ({"LANG": "tr_TR.UTF-8"}, TURKISH),
    ({"LANG": "tr_TR.UTF-8", "LC_MESSAGES": "C.UTF-8"}, ENGLISH),
    ({"LC_ALL": "C"}, ENGLISH),
    ({}, ENGLISH),
    ({"LC_ALL": "de_DE.UTF-8"}, ENGLISH),  # no such locale here, and no German catalog
]


@unittest.skipUnless(shutil.which("localedef"), "needs localedef (libc-bin)")
class MessagesFollowTheLocale(unittest.TestCase):
    def setUp(self):
        self.scratch = self.enterContext(scratch_folder())
        self.locales = os.path.join(self.scratch, b"locale")
        os.mkdir(self.locales)
        made = subprocess.run(
            ["localedef", "-i", "tr_TR", "-f", "UTF-8", os.path.join(self.locales, b"tr_TR.UTF-8")],
            capture_output=True,
        )
        self.assertEqual(made.returncode, 0, made)
        self.root = os.path.join(self.scratch, b"tree")
        os.mkdir(self.root)
        reltools.write_file(os.path.join(self.root, b"yeni.zip"), zip_bytes([("a", b"a")]))
        reltools.write_file(os.path.join(self.root, b"eski.zip"), zip_bytes([("a", b"a")], b"eski"))

    def run_cli(self, variables, args):
        environment = {
            name: value
            for name, value in os.environ.items()
            if not name.startswith("LC_") and name not in ("LANG", "LANGUAGE")
        }
        environment.update(variables, LOCPATH=os.fsdecode(self.locales))
        return subprocess.run(
            [reltools.CLI, *args], env=environment, capture_output=True, timeout=120
        )

    def test_help_usage_and_errors_follow_lc_messages(self):
        for variables, language in CASES:
            with self.subTest(variables=variables):
                texts = TEXTS[language]
                shown = self.run_cli(variables, [b"--help"])
                self.assertEqual(shown.returncode, 0, shown)
                self.assertTrue(shown.stdout.startswith(texts["usage"].encode()), shown.stdout)
                refused = self.run_cli(variables, [b"--bilinmeyen", self.root])
                self.assertEqual(refused.returncode, 64, refused)
                self.assertTrue(refused.stderr.startswith(texts["unknown"].encode()), refused)
                self.assertIn(b"\n" + texts["usage"].encode(), refused.stderr)

    def test_the_report_is_the_same_in_every_language(self):
        reports = set()
        for variables, language in CASES:
            with self.subTest(variables=variables):
                run = self.run_cli(variables, [b"--dry-run", b"--comment", b"x", self.root + b"/"])
                self.assertEqual(run.returncode, 1, run)
                self.assertTrue(run.stderr.startswith(TEXTS[language]["hint"].encode()), run)
                reports.add(run.stdout)
        self.assertEqual(
            reports,
            {
                report_texts.failed(self.root + b"/eski.zip") + b"\n"
                + report_texts.summary_text(0, 2, 2, 1)
            },
        )


if __name__ == "__main__":
    reltools.main()
