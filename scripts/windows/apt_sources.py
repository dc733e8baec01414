#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""apt_sources.py CODENAME [ROOT]: prints deb822 deb-src stanzas for the release's own suites, made from the deb entries apt already uses.

Reads /etc/apt/sources.list (one-line form) and /etc/apt/sources.list.d/*.list and *.sources (one-line and deb822
forms), so that source packages come from the mirror the machine installs from. Only suites of the given release
(CODENAME, CODENAME-updates, CODENAME-security, CODENAME/updates...) are kept: another vendor's repository rarely
carries sources, and one missing index would fail the whole update.
"""
import glob
import os
import re
import sys


def release_suite(suite, codename):
    return re.fullmatch(re.escape(codename) + r"([-/][a-z-]+)?", suite) is not None


def one_line_entries(text):
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        match = re.match(r"deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s*(.*)$", line)
        if not match:
            continue
        options = {}
        for option in (match.group(1) or "").strip("[] \t").split():
            key, _, value = option.partition("=")
            options[key] = value
        fields = {"URIs": match.group(2), "Suites": match.group(3), "Components": match.group(4)}
        if "signed-by" in options:
            fields["Signed-By"] = options["signed-by"]
        if "trusted" in options:
            fields["Trusted"] = options["trusted"]
        yield fields


def deb822_entries(text):
    # Stanzas are separated by blank lines; a line starting with white space continues the field before it.
    for stanza in re.split(r"\n\s*\n", text):
        fields, last = {}, None
        for line in stanza.splitlines():
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t") and last:
                fields[last] += "\n" + line
                continue
            key, sep, value = line.partition(":")
            if sep:
                last = key.strip()
                fields[last] = value.strip()
        if "deb" in fields.get("Types", "").split():
            yield fields


def source_stanzas(codename, root="/"):
    etc = os.path.join(root, "etc/apt")
    entries = []
    for path in [os.path.join(etc, "sources.list")] + sorted(glob.glob(os.path.join(etc, "sources.list.d/*.list"))):
        try:
            with open(path, encoding="utf-8") as file:
                entries += one_line_entries(file.read())
        except FileNotFoundError:
            pass
    for path in sorted(glob.glob(os.path.join(etc, "sources.list.d/*.sources"))):
        with open(path, encoding="utf-8") as file:
            entries += deb822_entries(file.read())
    stanzas = []
    for fields in entries:
        suites = [s for s in fields.get("Suites", "").split() if release_suite(s, codename)]
        if not suites or not fields.get("URIs"):
            continue
        stanza = {"Types": "deb-src", "URIs": fields["URIs"], "Suites": " ".join(suites)}
        for key, value in fields.items():
            if key not in ("Types", "URIs", "Suites", "Architectures"):
                stanza[key] = value
        text = "\n".join(f"{key}: {value}" for key, value in stanza.items())
        if text not in stanzas:
            stanzas.append(text)
    return stanzas


def main():
    stanzas = source_stanzas(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "/")
    print("\n\n".join(stanzas))
    return 0 if stanzas else 1


if __name__ == "__main__":
    sys.exit(main())
