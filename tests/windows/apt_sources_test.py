#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows toolchain's source list, made from the machine's own apt entries (scripts/windows/apt_sources.py)."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts/windows/apt_sources.py")

ONE_LINE = """# the machine's mirror, with options and a trailing comment
deb [arch=amd64 signed-by=/usr/share/keyrings/mirror.gpg] http://mirror.example/debian bookworm main contrib # x
deb-src http://mirror.example/debian bookworm main
deb http://mirror.example/debian-security bookworm-security main
deb http://vendor.example/repo stable main
"""

DEB822 = """Types: deb deb-src
URIs: http://deb.example/debian
Suites: bookworm bookworm-updates nodistro
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 key
 -----END PGP PUBLIC KEY BLOCK-----

# an entry turned off stays off
Types: deb
URIs: http://backports.example/debian
Suites: bookworm-backports
Components: main
Enabled: no

Types: deb
URIs: https://vendor.example/node
Suites: nodistro
Components: main
"""


def run(root):
    return subprocess.run([sys.executable, SCRIPT, "bookworm", root], capture_output=True, text=True)


def write(root, name, text):
    path = os.path.join(root, "etc/apt", name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


class AptSources(unittest.TestCase):
    def test_both_forms_become_source_entries_of_the_release_only(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "sources.list", ONE_LINE)
            write(root, "sources.list.d/debian.sources", DEB822)
            result = run(root)
        self.assertEqual(result.returncode, 0, result.stderr)
        stanzas = result.stdout.strip().split("\n\n")
        self.assertEqual(stanzas, [
            "Types: deb-src\nURIs: http://mirror.example/debian\nSuites: bookworm\nComponents: main contrib\n"
            "Signed-By: /usr/share/keyrings/mirror.gpg",
            "Types: deb-src\nURIs: http://mirror.example/debian-security\nSuites: bookworm-security\n"
            "Components: main",
            "Types: deb-src\nURIs: http://deb.example/debian\nSuites: bookworm bookworm-updates\nComponents: main\n"
            "Signed-By: \n -----BEGIN PGP PUBLIC KEY BLOCK-----\n .\n key\n -----END PGP PUBLIC KEY BLOCK-----",
            "Types: deb-src\nURIs: http://backports.example/debian\nSuites: bookworm-backports\nComponents: main\n"
            "Enabled: no",
        ])

    def test_no_entry_of_the_release_is_an_error(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "sources.list.d/vendor.list", "deb http://vendor.example/repo stable main\n")
            self.assertEqual(run(root).returncode, 1)
            self.assertEqual(run(os.path.join(root, "missing")).returncode, 1)


if __name__ == "__main__":
    unittest.main()
