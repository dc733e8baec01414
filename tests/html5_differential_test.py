# SPDX-License-Identifier: MIT
"""The parser against html5lib: both read the same pages by the same rules, and must list the same trains.

html5lib follows the browsers' tree construction. Both run with scripting off, as a user agent that runs no scripts
does: a noscript element's contents are markup, so a table inside one counts. On html5lib's tree this script
applies Ostrel's reading rules: the first table in document order, every tr inside it at any depth, the first row
passed over, every td of a row at any depth, cells 0, 2, 5, 6 and 7 trimmed of white space, each train classed
against the station.
Pages: a table of realistic cases, then a few hundred mutated timetable pages from a fixed seed.

Usage: html5_differential_test.py PARSE_PROBE
"""

import random
import re
import subprocess
import sys
import unicodedata
from xml.etree import ElementTree

import html5lib

STATION = "武汉"
HTML = "{http://www.w3.org/1999/xhtml}"
READ_CELLS = {0: "train_no", 2: "start", 5: "arrival", 6: "departure", 7: "end"}
SEED = 20261214
MUTATED_PAGES = 400


def is_space(char):
    # What the parser trims: Qt's QChar::isSpace, and U+FEFF, which a browser shows as nothing.
    return char in "\t\n\v\f\r\x85\ufeff" or unicodedata.category(char) in ("Zs", "Zl", "Zp")


def trim(text):
    begin, end = 0, len(text)
    while begin < end and is_space(text[begin]):
        begin += 1
    while end > begin and is_space(text[end - 1]):
        end -= 1
    return text[begin:end]


def events(element):
    """(kind, payload) in document order: ("open", element), ("text", str), ("close", element)."""
    stack = [("element", element)]
    while stack:
        kind, item = stack.pop()
        if kind != "element":
            yield kind, item
            continue
        # A comment holds no page text (its tail is the parent's); a template's contents are not part of the page.
        if item.tag is ElementTree.Comment or item.tag in (HTML + "template", "<!DOCTYPE>"):
            continue
        yield "open", item
        pending = [("close", item)]
        for child in reversed(list(item)):
            if child.tail:
                pending.append(("text", child.tail))
            pending.append(("element", child))
        if item.text:
            pending.append(("text", item.text))
        stack.extend(pending)


def oracle(page):
    document = html5lib.HTMLParser().parse(page, scripting=False)
    table = next((item for kind, item in events(document) if kind == "open" and item.tag == HTML + "table"), None)
    if table is None:
        return ("notable",)
    rows = []  # per tr: [cell count, {field: text}]
    open_rows = []
    open_cells = []  # (element, row index, field)
    for kind, item in events(table):
        if kind == "open" and item.tag == HTML + "tr":
            rows.append([0, {}])
            open_rows.append(len(rows) - 1)
        elif kind == "open" and item.tag == HTML + "td":
            for row in open_rows:
                slot = rows[row][0]
                rows[row][0] += 1
                if row != 0 and slot in READ_CELLS:
                    rows[row][1][READ_CELLS[slot]] = ""
                    open_cells.append((item, row, READ_CELLS[slot]))
        elif kind == "text":
            for _, row, field in open_cells:
                rows[row][1][field] += item
        elif kind == "close":
            open_cells = [cell for cell in open_cells if cell[0] is not item]
            if item.tag == HTML + "tr":
                open_rows.pop()
    records = []
    for count, texts in rows[1:]:
        if count < 8:
            return ("failed",)
        t = {field: trim(text) for field, text in texts.items()}
        kind = "过路车"
        if t["start"] == STATION:
            kind = "始发车"
        elif t["end"] == STATION:
            kind = "终到车"
        records.append((t["train_no"], kind, t["start"], t["end"], t["arrival"], t["departure"]))
    return ("parsed", records)


def ostrel_readings(probe, pages):
    feed = b"".join(b"%d\n" % len(page.encode()) + page.encode() for page in pages)
    lines = iter(subprocess.run([probe, STATION], input=feed, capture_output=True, check=True).stdout.splitlines())
    readings = []
    for line in lines:
        words = line.decode().split()
        if words[0] != "parsed":
            readings.append((words[0],))
            continue
        records = []
        for _ in range(int(words[1])):
            records.append(tuple(bytes.fromhex(field).decode() for field in next(lines).decode().split("\t")))
        readings.append(("parsed", records))
    return readings


# --- the pages -------------------------------------------------------------------------------------------------

HEADING = "<tr><th>车次</th><th>类型</th><th>始发站</th><th>始发时间</th><th>历时</th><th>到点</th><th>开点</th>" \
          "<th>终到站</th><th>终到时间</th></tr>"


def train(number, start, end, arrival="08:00", departure="08:05"):
    return (f"<tr><td><a href=\"/t/{number}\">{number}</a></td><td>快速</td><td>&nbsp;{start}&nbsp;</td>"
            f"<td>06:00</td><td>2小时</td><td>{arrival}</td><td>{departure}</td><td>{end}</td><td>12:00</td></tr>")


def page(body, before=""):
    return ("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>武汉站</title>"
            "<script>var a = '<table>';</script></head><body><div class=\"nav\"><a href=\"/\">首页</a></div>"
            f"{before}<table class=\"result\">{body}</table><table><tr><td>友情链接</td></tr></table></body></html>")


ROWS = train("K1", "武汉", "北京") + train("T2", "广州", "武汉", "09:00", "----") + train("G3", "上海", "成都")
BARE_ROW = "<td>K1<td>x<td>武汉<td>x<td>x<td>1<td>2<td>北京"

REALISTIC = {
    "the page as the site writes it": page(HEADING + ROWS),
    "heading as bare th with no tr": page("<th>车次<th>类型<th>始发站" + "<tr>" + BARE_ROW + ROWS),
    "cells with no tr at all": page(HEADING + BARE_ROW),
    "stray </tr> between rows": page(HEADING + "</tr>" + ROWS.replace("</tr><tr>", "</tr></tr><tr>")),
    "&nbsp and &amp without semicolons": page(HEADING + "<tr><td>&nbspK1</td><td>x</td><td>武汉&nbsp</td><td>x</td>"
                                              "<td>x</td><td>1&amp2</td><td>2</td><td>北京</td><td>x</td></tr>"),
    "missing </td> after a div": page(HEADING + "<tr><td><div>K1<td><td>武汉<td>x<td>x<td>1<td>2<td>北京</tr>"),
    "missing </td> after strong": page(HEADING + "<tr><td><strong>K1<td><td>武汉<td>x<td>x<td>1<td>2<td>北京</tr>"),
    "missing </td> after center": page(HEADING + "<tr><td><center>K1<td><td>武汉<td>x<td>x<td>1<td>2<td>北京</tr>"),
    "missing </td> after nobr": page(HEADING + "<tr><td><nobr>K1<td><td>武汉<td>x<td>x<td>1<td>2<td>北京</tr>"),
    "missing </td> after wbr": page(HEADING + "<tr><td>K<wbr>1<td><td>武汉<td>x<td>x<td>1<td>2<td>北京</tr>"),
    "table in noscript before the timetable": page(HEADING + ROWS, "<noscript><table><tr><td>请启用脚本</td></tr>"
                                                   "</table></noscript>"),
    "noscript in the head": page(HEADING + ROWS).replace("<title>", "<noscript><table><tr><td>x</td></tr></table>"
                                                          "</noscript><title>"),
    "table in template before the timetable": page(HEADING + ROWS, "<template><table><tr><td>模板</td></tr></table>"
                                                   "</template>"),
    "<!--> before the table": page(HEADING + ROWS, "<!-->"),
    "<!---> before the table": page(HEADING + ROWS, "<!--->x-->"),
    "CR LF and lone CR inside cells": page(HEADING + train("K\r\n1", "武\r汉", "北京")),
    "&#x80; and &#0; and &lpar;": page(HEADING + train("&#x80;K1&lpar;&#0;", "武汉", "北京&rpar")),
    "control characters and noncharacters in cells": page(HEADING + train("K\x01\x1b1\x85", "武汉\x7f", "\ufdd0北京",
                                                                          "\U0001fffe", "\uffff")),
    "U+FEFF before a station": page(HEADING + train("K1", "\ufeff武汉", "北京")),
    "text foster-parented out of the table": page("车次" + HEADING + "stray" + ROWS),
    "nested table in a read cell": page(HEADING + "<tr><td><table><tr><td>i0<td>i1<td>武汉<td>3<td>4<td>5<td>6"
                                        "<td>i7</table>K1<td>x<td>武汉<td>x<td>x<td>1<td>2<td>北京</tr>"),
    "th between data cells": page(HEADING + "<tr><th>备注<td>K1<td>x<td>武汉<td>x<td>x<td>1<td>2<td>北京</tr>"),
    "svg td is no cell": page(HEADING + "<tr><td>K1<td><svg><td>x</td></svg><td>武汉<td>x<td>x<td>1<td>2<td>北京"
                                        "<td>y</tr>"),
    "table after 512 nested divs": page(HEADING + ROWS, "<div>" * 512),
    "template inside a row": page(HEADING + "<tr><td>K1<template><table><tr><td>t</table></template><td>x<td>武汉"
                                           "<td>x<td>x<td>1<td>2<td>北京</tr>"),
    "short row": page(HEADING + ROWS + "<tr><td>K9<td>武汉</tr>"),
    "no table": "<html><body><p>没有找到该车站</p><!-- <table> --></body></html>",
    "script text in a cell": page(HEADING + train("K1<script>var t = '</td>';</script>", "武汉", "北京")),
    "select in a row": page(HEADING + "<tr><td>K1<select><option>a<td>x</select><td>x<td>武汉<td>x<td>x<td>1<td>2"
                                      "<td>北京</tr>"),
}

# Pages where html5lib is not the browsers' reading, each with what a browser reads instead.
BROWSER_READING = {
    # html5lib 1.1 handles a template tag inside a table as if outside it: it hoists the template out and splits the
    # table around it. Browsers keep the template in its row, with its contents outside the page.
    "template inside a row": ("parsed", [("K1", "始发车", "武汉", "北京", "1", "2")]),
}

# Kinds of page where html5lib is known not to be the browsers' reading, and why; such pages are counted, not
# compared.
KNOWN_DEVIATIONS = [
    ("a template tag after the table starts: html5lib 1.1 hoists the template out of the table and splits the table "
     "around it (see BROWSER_READING)",
     lambda text: re.search(r"<table.*<template", text.split("</script>", 1)[-1], re.S) is not None),
]

STRAY_TEXT = ["x", " 武汉 ", "&lt", "&", "<", "&nbsp", "&amp", "\u3000", "\r\n", "K9",
              "\x0b", "\x1f", "\x7f", "\x85", "\ufffe"]
INSERTS = ["<b>", "<i>", "<strong>", "<center>", "<nobr>", "<wbr>", "<div>", "<p>", "</p>", "<br>", "<span>",
           "</td>", "</tr>", "<td>", "<tr>", "<th>", "<tbody>", "</tbody>", "<thead>", "</table>", "<table>",
           "<!-->", "<!-- c -->", "<!--->", "<a href=\"/x\">", "</a>", "<font color=red>", "</b>", "</i>",
           "<noscript>", "</noscript>", "<template>", "</template>", "<caption>", "<col>", "<colgroup>",
           "<form>", "</form>", "<li>", "<select>", "<option>", "<textarea>", "</textarea>", "<button>"]
WRAPPED = ["<noscript><table><tr><td>n</td></tr></table></noscript>", "<template><table><tr><td>t</td></tr>"
           "</table></template>", "<!-- <table><tr><td>c</td></tr></table> -->", "<table></table>"]


def pieces(text):
    out, at = [], 0
    while at < len(text):
        if text[at] == "<":
            end = text.find(">", at)
            end = len(text) if end < 0 else end + 1
        else:
            end = text.find("<", at)
            end = len(text) if end < 0 else end
        out.append(text[at:end])
        at = end
    return out


def mutate(rng, text):
    parts = pieces(text)
    tags = lambda: [i for i, p in enumerate(parts) if p.startswith("<")]
    for _ in range(rng.randint(1, 5)):
        choice = rng.randrange(9)
        if choice == 0:
            del parts[rng.choice(tags())]
        elif choice == 1:
            i = rng.choice(tags())
            parts.insert(i, parts[i])
        elif choice == 2:
            moved = parts.pop(rng.choice(tags()))
            parts.insert(rng.randrange(len(parts) + 1), moved)
        elif choice == 3:
            closing = rng.choice(["</td>", "</tr>", "</th>"])
            start = rng.randrange(len(parts))
            parts[start:] = [p for p in parts[start:] if p != closing]
        elif choice == 4:
            parts = [p.replace("&nbsp;", "&nbsp").replace("&amp;", "&amp") if rng.random() < 0.5 else p
                     for p in parts]
        elif choice == 5:
            parts.insert(rng.randrange(len(parts) + 1), rng.choice(STRAY_TEXT))
        elif choice == 6:
            parts.insert(rng.randrange(len(parts) + 1), rng.choice(INSERTS))
        elif choice == 7:
            parts.insert(rng.randrange(len(parts) + 1), rng.choice(WRAPPED))
        else:
            i = rng.randrange(len(parts))
            parts.insert(i, rng.choice(["&#x80;", "&lpar;", "&amp;", "&nbsp;", "&#20140;", "&ge", "&notin"]))
    return "".join(parts)


def mutated_pages():
    rng = random.Random(SEED)
    base = page(HEADING + ROWS + train("D4", "武汉&nbsp;", "武汉") + train("Z5", "北京", "武汉 "))
    return {f"mutated page {n}": mutate(rng, base) for n in range(MUTATED_PAGES)}


def main():
    pages = {**REALISTIC, **mutated_pages()}
    names = list(pages)
    readings = ostrel_readings(sys.argv[1], [pages[name] for name in names])
    agreed, deviations, failures = 0, 0, []
    for name, reading in zip(names, readings):
        expected = BROWSER_READING.get(name) or oracle(pages[name])
        if reading == expected:
            agreed += 1
        elif name not in BROWSER_READING and any(applies(pages[name]) for _, applies in KNOWN_DEVIATIONS):
            deviations += 1
        else:
            failures.append(f"{name}:\n  page:     {pages[name]!r}\n  ostrel:   {reading}\n  html5lib: {expected}")
    print(f"{agreed} of {len(pages)} pages read alike, {deviations} known deviations, {len(failures)} differences")
    for reason, _ in KNOWN_DEVIATIONS:
        print(f"known deviation: {reason}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
