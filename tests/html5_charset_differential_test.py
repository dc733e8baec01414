# SPDX-License-Identifier: MIT
"""The declared character set against html5lib's prescan of the same bytes.

html5lib implements the HTML standard's prescan a byte stream to determine its encoding; Ostrel's
page_declared_charset follows the standard. Both must name the same character set for a table of heads and for a
few thousand heads built from a fixed seed out of comments, <!…>, <?…> and </…> pieces, tags with attributes and
<meta> declarations, some cut off at a random byte.

Where html5lib 1.1 departs from the standard, the generated heads stay clear of it: a tag name or an unquoted value
ends at '<' there; "<!-->" and "<!--->" do not end a comment; "<meta" must be followed by white space; an attribute
named twice counts twice; a content attribute's label runs past ';' and "charset" without '=' ends the search; a
charset attribute naming no known set does not void the content attribute of the same tag.

Usage: html5_charset_differential_test.py PARSE_PROBE
"""

import random
import subprocess
import sys

import webencodings
from html5lib._inputstream import EncodingParser

SEED = 20270102
GENERATED_HEADS = 4000

TABLE = [
    b'<!--<meta http-equiv="Content-Type" content="text/html; charset=gb2312">--><meta charset="utf-8">',
    b"<!-- <meta charset=gbk> -- > --><meta charset=big5>",
    b"<!-- never closed <meta charset=gbk>",
    b"<!DOCTYPE html><meta charset=gbk>",
    b"<!x <meta charset=gbk>",
    b'<?xml version="1.0" encoding="gbk"?><meta charset=utf-8>',
    b"<? <meta charset=gbk>",
    b"</ <meta charset=gbk>",
    b"</p><meta charset=gbk>",
    b'<title x="<meta charset=gbk>"><meta charset=utf-8>',
    b"<link href='a?charset=gbk'><meta charset=big5>",
    b'<script>var s = "<meta charset=gbk>";</script>',
    b"<meta charset = ' GBK '>",
    b'<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=gb2312">',
    b'<meta content="text/html; charset=gbk" http-equiv="content-type">',
    b"<meta http-equiv=content-type content='text/html;charset=\"big5\"'>",
    b'<meta name="description" content="charset=gbk">',
    b'<meta http-equiv="refresh" content="charset=gbk">',
    b"<meta charset=utf-8 charset=gbk>",
    b'<meta charset="klingon"><meta charset=gbk>',
    b"<meta charset=><meta charset=koi8-r>",
    b"<meta charset=gbk",
    b'<meta charset="gbk"',
    b" " * 1000 + b"<meta charset=gbk>",
    b"<meta\x0bcharset=gbk>",
    b"<meta name=x><meta charset=big5>",
]

KNOWN = ["utf-8", "gbk", "gb2312", "big5", "koi8-r", "shift_jis", " UTF-8 ", "GBK"]
UNKNOWN = ["klingon", "", "x"]
QUOTED_TEXT = ["<meta charset=gbk>", "text/html; charset=gb2312", "content-type", " ", "x", ">", "<", "--", "/"]
CONTENTS = ["text/html; charset={}", "charset={}", "text/html", "charset = '{}'", 'charset="{}" x', "x charset={} y"]
TEXT = ["x", " ", "\n", "charset=gbk", '"', "'", "-", "--", ">", "\t"]
TAG_NAMES = ["p", "title", "link", "a", "div", "br/"]


def pick_case(rng, word):
    return word.upper() if rng.random() < 0.2 else word


def value(rng, text):
    """An attribute's value: quoted with either quote, or bare when it can be."""
    kind = rng.random()
    if kind < 0.4 and text and not any(c in text for c in " \t\n<>\"'=;"):
        return "=" + text
    quote = rng.choice("\"'")
    return "=" + rng.choice(["", " "]) + quote + text.replace(quote, "") + quote


def attribute_of(rng, name, charset_labels=KNOWN + UNKNOWN):
    if name == "charset":
        return pick_case(rng, name) + value(rng, rng.choice(charset_labels))
    if name == "content":
        label = rng.choice(KNOWN + UNKNOWN).strip()
        return pick_case(rng, name) + value(rng, rng.choice(CONTENTS).format(label))
    if name == "http-equiv":
        return pick_case(rng, name) + value(rng, rng.choice(["content-type", "Content-Type", "refresh", "x"]))
    if rng.random() < 0.3:
        return name
    return name + value(rng, rng.choice(QUOTED_TEXT + KNOWN))


def meta(rng):
    names = rng.sample(["charset", "content", "http-equiv", "name", "x"], rng.randint(0, 4))
    # A charset attribute naming no set voids the tag's content attribute in the standard, not in html5lib.
    labels = KNOWN if "content" in names else KNOWN + UNKNOWN
    attributes = [attribute_of(rng, name, labels) for name in names]
    text = "".join(rng.choice([" ", "\t", " / ", "\n"]) + a for a in attributes)
    return "<" + pick_case(rng, "meta") + " " + text + rng.choice(["", " "]) + ">"


def tag(rng):
    names = rng.sample(["href", "title", "charset", "content", "x"], rng.randint(0, 3))
    text = "".join(" " + attribute_of(rng, name) for name in names)
    return "<" + rng.choice(["", "/"]) + rng.choice(TAG_NAMES) + text + ">"


def comment(rng):
    body = "".join(rng.choice(["<meta charset=gbk>", "--", "->", " ", "x", ">", "-- >"]) for _ in range(3))
    return "<!-- " + body + "-->"


def bogus(rng):
    return rng.choice(["<!", "<?", "</"]) + " " + rng.choice(["x", "<meta charset=big5", "doctype html"]) + ">"


def head(rng):
    makers = [meta, tag, comment, bogus, lambda r: r.choice(TEXT)]
    text = "".join(rng.choice(makers)(rng) for _ in range(rng.randint(1, 6))).encode()
    if rng.random() < 0.3:
        text = text[: rng.randint(0, len(text))]
    return text


def normalised(label):
    if label is None:
        return None
    encoding = webencodings.lookup(label.decode("latin-1")) if isinstance(label, bytes) else label
    if encoding is None:
        return "unknown " + repr(label)
    return "utf-8" if encoding.name in ("utf-16be", "utf-16le") else encoding.name


def ostrel_labels(probe, heads):
    feed = b"".join(b"%d\n" % len(h) + h for h in heads)
    out = subprocess.run([probe, "--charset"], input=feed, capture_output=True, check=True).stdout.splitlines()
    return [None if line == b"-" else bytes.fromhex(line.decode()) for line in out]


def main():
    rng = random.Random(SEED)
    heads = TABLE + [head(rng) for _ in range(GENERATED_HEADS)]
    failures = []
    for text, label in zip(heads, ostrel_labels(sys.argv[1], heads)):
        expected = normalised(EncodingParser(text).getEncoding())
        if normalised(label) != expected:
            failures.append(f"  head:     {text!r}\n  ostrel:   {label!r}\n  html5lib: {expected}")
    print(f"{len(heads) - len(failures)} of {len(heads)} heads declare alike, {len(failures)} differences")
    for failure in failures[:40]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
