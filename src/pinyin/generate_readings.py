# SPDX-License-Identifier: MIT
"""Writes the C++ table of the toneless Mandarin readings of every Han character that Unihan gives one.

Usage: generate_readings.py UNIHAN OUTPUT.cpp
UNIHAN is Unihan_Readings.txt, that file compressed with bzip2, or Unihan.zip.

A character is found by the readings of today's language: kMandarin, kHanyuPinlu (a frequency count of modern texts),
kXHC1983 and kTGHZ2013 (the modern dictionaries, which also give place-name readings such as 六 lù, 蚌 bèng, 铅 yán).
kHanyuPinyin also lists readings found only in classical texts (广 yǎn, 哈 shà) that would offer stations nobody
typed, so it counts only for a character that has none of the others. Tones are removed; ü is written v, as pinyin
keyboards type it, and also u, as many users do.
"""

import bz2
import re
import sys
import unicodedata
import zipfile

MODERN_FIELDS = {"kMandarin", "kHanyuPinlu", "kXHC1983", "kTGHZ2013"}
FALLBACK_FIELD = "kHanyuPinyin"
SYLLABLE = re.compile(r"^[a-z]+$")


def read_lines(path):
    if path.endswith(".zip"):
        with zipfile.ZipFile(path) as archive:
            return archive.read("Unihan_Readings.txt").decode("utf-8").splitlines()
    opener = bz2.open if path.endswith(".bz2") else open
    with opener(path, "rt", encoding="utf-8") as text:
        return text.read().splitlines()


def field_readings(field, value):
    """The readings a field's value lists, with tone marks, dropping dictionary positions and frequencies."""
    readings = []
    for entry in value.split():
        if field == "kHanyuPinlu":
            entry = entry.split("(")[0]
        elif field in ("kXHC1983", "kTGHZ2013", "kHanyuPinyin"):
            entry = entry.split(":")[-1]
        readings.extend(entry.split(","))
    return readings


def toneless(reading):
    """Spellings a toneless reading is typed as: ü as v, and as u."""
    letters = unicodedata.normalize("NFD", reading.lower())
    letters = "".join(c for c in letters if c == "\u0308" or not unicodedata.combining(c))
    spellings = {letters.replace("u\u0308", "v"), letters.replace("u\u0308", "u")}
    for spelling in spellings:
        if not SYLLABLE.match(spelling):
            raise ValueError(f"unexpected reading {reading!r}")
    return spellings


def collect(lines):
    modern, fallback = {}, {}
    for line in lines:
        if not line.startswith("U+"):
            continue
        code, field, value = line.split("\t", 2)
        if field in MODERN_FIELDS:
            into = modern
        elif field == FALLBACK_FIELD:
            into = fallback
        else:
            continue
        spellings = into.setdefault(int(code[2:], 16), set())
        for reading in field_readings(field, value):
            spellings |= toneless(reading)
    return {cp: modern.get(cp) or fallback.get(cp, set()) for cp in modern.keys() | fallback.keys()}


# Printable ASCII but for the quote, the backslash and the question mark: two of these name one of up to 8281 sets.
DIGITS = "".join(chr(c) for c in range(33, 127) if chr(c) not in '"\\?')
# Code points closer than this share a run; those between have no reading.
RUN_GAP = 8


def runs_of(code_points):
    """Runs of near code points as [first, count, index of the first in the list of characters]."""
    runs = []
    for cp in code_points:
        if runs and cp - (runs[-1][0] + runs[-1][1]) < RUN_GAP:
            runs[-1][1] = cp - runs[-1][0] + 1
        else:
            runs.append([cp, 1, runs[-1][2] + runs[-1][1] if runs else 0])
    return runs


def lines_of(items, per_line, separator=", ", indent="    "):
    return (separator.strip() + "\n").join(
        indent + separator.join(items[i : i + per_line]) for i in range(0, len(items), per_line))


def encoded(set_id):
    base = len(DIGITS)
    if set_id >= base * base:
        raise ValueError("too many sets of readings for two digits")
    return DIGITS[set_id // base] + DIGITS[set_id % base]


def write_table(readings, out):
    syllables = sorted(set().union(*readings.values()))
    syllable_index = {s: i for i, s in enumerate(syllables)}
    # Characters share few distinct sets of readings: each character names its set. Set 0 is empty.
    sets = [()] + sorted({tuple(sorted(spellings)) for spellings in readings.values()})
    set_index = {s: i for i, s in enumerate(sets)}
    set_starts, set_members = [], []
    for reading_set in sets:
        set_starts.append(str(len(set_members)))
        set_members.extend(str(syllable_index[s]) for s in reading_set)
    set_starts.append(str(len(set_members)))
    runs = runs_of(sorted(readings))
    characters = "".join(
        encoded(set_index[tuple(sorted(readings.get(cp, ())))])
        for first, count, _ in runs for cp in range(first, first + count))

    out.write("// SPDX-License-Identifier: MIT\n")
    out.write("// Generated at build time from Unicode's Unihan_Readings.txt by src/pinyin/generate_readings.py.\n")
    out.write('#include "pinyin/readings_table.h"\n\nnamespace ostrel::readings_table {\n\n')
    out.write(f'const char kDigits[] = "{DIGITS}";\n\n')
    out.write("const char* const kSyllables[] = {\n" + lines_of([f'"{s}"' for s in syllables], 12) + "};\n\n")
    out.write("const std::uint32_t kSetStarts[] = {\n" + lines_of(set_starts, 16) + "};\n")
    out.write("const std::uint16_t kSetMembers[] = {\n" + lines_of(set_members, 16) + "};\n\n")
    out.write(f"const std::size_t kRunCount = {len(runs)};\n")
    out.write("const Run kRuns[] = {\n" + lines_of([f"{{{a}, {b}, {c}}}" for a, b, c in runs], 6) + "};\n\n")
    pieces = [f'"{characters[i : i + 116]}"' for i in range(0, len(characters), 116)]
    out.write("const char kCharacterSets[] =\n" + "\n".join("    " + p for p in pieces) + ";\n\n")
    out.write("} // namespace ostrel::readings_table\n")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    readings = collect(read_lines(sys.argv[1]))
    readings = {cp: spellings for cp, spellings in readings.items() if spellings}
    if len(readings) < 20000:
        sys.exit(f"{sys.argv[1]}: only {len(readings)} characters with a Mandarin reading")
    with open(sys.argv[2], "w", encoding="utf-8", newline="\n") as out:
        write_table(readings, out)


if __name__ == "__main__":
    main()
