# SPDX-License-Identifier: MIT
"""The ostrel application as a screen reader meets it over AT-SPI.
accessible_list_probe.py            prints the item names of each list shown, from the desktop down; exits 1 when
                                    the application is not on the bus.
accessible_list_probe.py SECONDS    prints, for SECONDS, the name of each list item that takes the focus."""
import sys
import threading

import pyatspi


def lists_shown(node, depth=0):
    if node is None or depth > 16:
        return
    if node.getRoleName() == 'list' and node.getState().contains(pyatspi.STATE_SHOWING):
        yield node
    for i in range(node.childCount):
        yield from lists_shown(node.getChildAtIndex(i), depth + 1)


def print_lists():
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    app = next((a for a in apps if a is not None and 'ostrel' in (a.name or '').lower()), None)
    if app is None:
        return 1
    for found in lists_shown(app):
        for i in range(found.childCount):
            print(found.getChildAtIndex(i).name)
    return 0


def print_focused_items(seconds):
    def focused(event):
        if event.source.getRoleName() == 'list item':
            print(event.source.name, flush=True)

    pyatspi.Registry.registerEventListener(focused, 'focus:')
    print('listening', flush=True)
    threading.Timer(seconds, pyatspi.Registry.stop).start()
    pyatspi.Registry.start()
    return 0


if __name__ == '__main__':
    sys.exit(print_focused_items(float(sys.argv[1])) if len(sys.argv) > 1 else print_lists())
