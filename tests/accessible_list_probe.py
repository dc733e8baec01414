# SPDX-License-Identifier: MIT
"""Prints, one a line, the names of the items of each list the ostrel application shows on the AT-SPI bus, as a
screen reader finds them: from the desktop down. Exits 1 when no such application is on the bus."""
import sys

import pyatspi


def lists_shown(node, depth=0):
    if node is None or depth > 16:
        return
    if node.getRoleName() == 'list' and node.getState().contains(pyatspi.STATE_SHOWING):
        yield node
    for i in range(node.childCount):
        yield from lists_shown(node.getChildAtIndex(i), depth + 1)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    app = next((a for a in apps if a is not None and 'ostrel' in (a.name or '').lower()), None)
    if app is None:
        return 1
    for found in lists_shown(app):
        for i in range(found.childCount):
            print(found.getChildAtIndex(i).name)
    return 0


if __name__ == '__main__':
    sys.exit(main())
