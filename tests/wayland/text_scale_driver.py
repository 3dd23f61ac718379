#!/usr/bin/python3
"""Presses "Midi file", which finds no sound output, then "Scan File", and prints the height in
pixels of the list's first row as the last line; then presses "Exit".
Exits non-zero with the reason on the first thing that is not as expected.
"""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from brindal_over_atspi import (Failure, application, enabled, find, list_rows,  # noqa: E402
                                press, wait_for)


def main():
    app = wait_for("brindal on the accessibility bus", application, seconds=30)
    frame = wait_for("the window", lambda: app[0])
    button = {name: wait_for(f'"{name}"', lambda n=name: find(frame, pyatspi.ROLE_PUSH_BUTTON, n))
              for name in ("Midi file", "Scan File", "Exit")}
    wait_for('"Midi file" on', lambda: enabled(button["Midi file"]))
    press(button["Midi file"])
    wait_for('"Scan File" on without sound', lambda: enabled(button["Scan File"]))
    press(button["Scan File"])
    lista = find(frame, pyatspi.ROLE_LIST)
    wait_for("the list's lines", lambda: list_rows(lista))
    row = next(n for n in lista if n is not None and n.getRole() == pyatspi.ROLE_LIST_ITEM)
    height = row.queryComponent().getSize()[1]
    if height <= 0:
        raise Failure(f"the list's first row is {height} pixels high")
    press(button["Exit"])
    print(height)


try:
    main()
except Failure as failure:
    print("FAIL:", failure)
    sys.exit(1)
