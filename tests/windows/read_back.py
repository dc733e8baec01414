#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""read_back.py FOLDER: reads back, with openpyxl and a strict XML parser, the workbook that the Windows export
test wrote under Wine into FOLDER, a folder whose path has Chinese characters."""
import os
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

import openpyxl

path = os.path.join(sys.argv[1], "北京_列车信息.xlsx")
with zipfile.ZipFile(path) as package:
    for name in package.namelist():
        if name.endswith((".xml", ".rels")):
            ElementTree.fromstring(package.read(name))
sheet = openpyxl.load_workbook(path).active
rows = [[(cell.value, cell.data_type) for cell in row] for row in sheet.iter_rows()]
expected = [["车次", "列车属性", "始发站", "终到站", "到点", "开点"],
            ["G1", "过路车", "北京南", "上海虹桥", "08:00", "08:05"],
            ["G2", "过路车", "北京南", "上海虹桥", "08:00", "08:05"]]
assert sheet.title == "Sheet1", sheet.title
assert rows == [[(value, "s") for value in row] for row in expected], rows
print("workbook written under Wine read back: %d rows" % len(rows))
