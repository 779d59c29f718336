#!/usr/bin/env python3
"""scripts/screenshots --check on a small tree of its own: pictures made from
the tree pass, and every change of what the windows are made from names the
pictures it leaves stale; compose writes a picture that others read."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(TOP, "scripts"))
import screenshot_pictures  # noqa: E402

PICTURES = ("main-window.png", "help-window.png", "about-window.png")


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(texts):
    """A white 2x1 picture with the given tEXt chunks."""
    header = struct.pack(">IIBBBBB", 2, 1, 8, 2, 0, 0, 0)
    pixels = zlib.compress(b"\0" + b"\xff" * 6)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            b"".join(chunk(b"tEXt", key.encode() + b"\0" + value.encode())
                     for key, value in texts.items()) +
            chunk(b"IDAT", pixels) + chunk(b"IEND", b""))


def pillow_python():
    for candidate in ("python3", "/usr/bin/python3"):
        if shutil.which(candidate) and subprocess.run(
                [candidate, "-c", "import PIL"], capture_output=True).returncode == 0:
            return candidate
    return None


class ScreenshotsCheckTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.top)
        os.mkdir(os.path.join(self.top, "scripts"))
        for script in ("screenshots", "screenshot_pictures.py"):
            shutil.copy(os.path.join(TOP, "scripts", script), os.path.join(self.top, "scripts"))
        self.write("forms/form.h", b"struct Form;\n")
        self.write("forms/form1_layout.cpp", "Button1 \"Başla\"\n".encode())
        self.write("forms/form4_layout.cpp", "Button1 \"Tamam\"\n".encode())
        self.write("forms/help_text.cpp", "Yardım\n".encode())
        self.write("resources/about/about_picture.xpm", b"/* XPM */\n")
        for picture in PICTURES:
            self.write(f"docs/{picture}", png({screenshot_pictures.KEY: self.made_from(picture)}))

    def made_from(self, picture):
        return screenshot_pictures.made_from(self.top, f"docs/{picture}")

    def write(self, relative, data):
        path = os.path.join(self.top, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)

    def check(self):
        return subprocess.run(["bash", os.path.join(self.top, "scripts/screenshots"), "--check"],
                              capture_output=True, text=True)

    def test_pictures_made_from_the_tree_pass(self):
        result = self.check()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_a_change_names_the_pictures_of_the_windows_it_shows_in(self):
        everywhere = PICTURES
        main, help, about = PICTURES
        changes = [
            ("a caption of the main window", "forms/form1_layout.cpp", b"Button1 \"Dur\"\n", [main]),
            ("a caption of Help", "forms/form4_layout.cpp", b"Button1 \"OK\"\n", [help]),
            ("the Help text", "forms/help_text.cpp", b"Help\n", [help]),
            ("the About picture", "resources/about/about_picture.xpm", b"/* XPM 2 */\n", [about]),
            ("a new table of About", "forms/form3_layout.cpp", b"Button1\n", [about]),
            ("what every window is made of", "forms/form.h", b"struct Form {};\n", everywhere),
            ("a new picture", "resources/size_grip.xpm", b"/* XPM */\n", everywhere),
            ("a removed file", "forms/form.h", None, everywhere),
            ("a renamed table", "forms/form1_layout.cpp", "forms/main_layout.cpp", everywhere),
        ]
        for name, path, change, stale in changes:
            with self.subTest(name):
                self.setUp()
                if change is None:
                    os.remove(os.path.join(self.top, path))
                elif isinstance(change, str):
                    os.rename(os.path.join(self.top, path), os.path.join(self.top, change))
                else:
                    self.write(path, change)
                result = self.check()
                self.assertEqual(result.returncode, 1)
                for picture in PICTURES:
                    line = f"docs/{picture} is older than forms/ and resources/"
                    (self.assertIn if picture in stale else self.assertNotIn)(line, result.stderr)
                self.assertIn("bash scripts/screenshots makes the pictures again", result.stderr)

    def test_an_editor_backup_changes_nothing(self):
        self.write("forms/main_window.tsv~", b"old\n")
        self.assertEqual(self.check().returncode, 0)

    def test_a_picture_that_cannot_tell_is_named_alone(self):
        good = png({screenshot_pictures.KEY: self.made_from("help-window.png")})
        damaged = bytearray(good)
        damaged[-20] ^= 1
        cases = {
            "is missing": None,
            "does not record what it was made from": png({"Software": "x"}),
            "is no PNG picture": b"GIF89a",
            "has a damaged IDAT chunk": bytes(damaged),
            "is cut short": good[:-12],
        }
        for why, data in cases.items():
            with self.subTest(why):
                self.setUp()
                path = os.path.join(self.top, "docs/help-window.png")
                os.remove(path)
                if data is not None:
                    self.write("docs/help-window.png", data)
                result = self.check()
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"docs/help-window.png {why}", result.stderr)
                self.assertNotIn("main-window.png", result.stderr)
                self.assertNotIn("about-window.png", result.stderr)

    def test_the_hash_is_that_of_sha256sum_over_the_sorted_list(self):
        # The Help window is built from all but the main window's and About's own files.
        listing = subprocess.run(
            "find forms resources -type f ! -name '*~' ! -name 'form1_layout.*' ! -path '*/about/*'"
            " | LC_ALL=C sort | xargs -d '\\n' sha256sum | sha256sum",
            shell=True, cwd=self.top, capture_output=True, text=True, check=True)
        self.assertEqual(listing.stdout.split()[0], self.made_from("help-window.png"))

    def test_compose_puts_both_windows_side_by_side_and_records_the_hash(self):
        python = pillow_python()
        if python is None:
            self.skipTest("no Python with Pillow (python3-pil)")
        made_from = self.made_from("main-window.png")
        qt, windows, out = (os.path.join(self.top, name) for name in ("qt.png", "win.png", "out.png"))
        probe = ("from PIL import Image; import sys; "
                 "Image.new('RGB', (int(sys.argv[2]), int(sys.argv[3])), sys.argv[4]).save(sys.argv[1])")
        subprocess.run([python, "-c", probe, qt, "30", "20", "red"], check=True)
        subprocess.run([python, "-c", probe, windows, "40", "25", "blue"], check=True)
        subprocess.run([python, "-B", os.path.join(TOP, "scripts/screenshot_pictures.py"), "compose",
                        made_from, qt, windows, out], check=True)
        read = ("from PIL import Image; import sys; p = Image.open(sys.argv[1]).convert('RGB'); "
                "print(p.size, p.getpixel((0, p.height - 1)), p.getpixel((p.width - 1, p.height - 1)), "
                "p.info['zelvora:made-from'], sep='\\n')")
        shown = subprocess.run([python, "-c", read, out], capture_output=True, text=True, check=True)
        width = 30 + screenshot_pictures.GAP + 40
        height = screenshot_pictures.LABEL_HEIGHT + 25
        # Below the shorter Qt window the page shows; the Windows one reaches the bottom.
        self.assertEqual(shown.stdout.splitlines(),
                         [f"({width}, {height})", "(255, 255, 255)", "(0, 0, 255)", made_from])
        self.assertEqual(screenshot_pictures.text_chunks(out)[screenshot_pictures.KEY], made_from)


if __name__ == "__main__":
    unittest.main()
