#!/usr/bin/python3
"""Drives brindal's window through the accessibility bus, as an assistive technology would.

Usage: drive_over_atspi.py PIECE MAXIMIZE_COMMAND...

Asks the compositor to maximize the window with MAXIMIZE_COMMAND, chooses PIECE through the real
file dialog, checks that the list grew, plays the piece, scans it, stops it and presses "Exit".
Prints what it did; exits non-zero with the reason on the first thing that is not as expected.
"""
import os
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from brindal_over_atspi import (BUTTONS, Failure, application, descendants, enabled, find,  # noqa: E402
                                list_rows, press, wait_for)


def expect_enabled(buttons, expected, after):
    actual = {name: enabled(buttons[name]) for name in BUTTONS}
    if actual != expected:
        raise Failure(f"after {after}, enabled buttons are {actual}, expected {expected}")


def list_size(lista):
    size = lista.queryComponent().getSize()
    return size[0], size[1]


def choose_file(app, path):
    dialog = wait_for("the file dialog", lambda: find(app, pyatspi.ROLE_DIALOG))
    name_field = wait_for(
        "the dialog's file name field",
        lambda: next(
            (t for t in descendants(dialog)
             if t.getRole() == pyatspi.ROLE_TEXT and "File name" in t.name),
            None,
        ),
    )
    name_field.queryEditableText().setTextContents(path)
    press(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Open"))
    wait_for("the dialog to close", lambda: find(app, pyatspi.ROLE_DIALOG) is None)


def drive(piece, maximize):
    app = wait_for("brindal on the accessibility bus", application, seconds=30)
    # The window is the application's first child; a dialog would come after it.
    frame = wait_for("the window", lambda: app[0])
    if frame.name != "Brindal":
        raise Failure(f'the window is named "{frame.name}"')
    buttons = {name: wait_for(f'"{name}"', lambda n=name: find(frame, pyatspi.ROLE_PUSH_BUTTON, n))
               for name in BUTTONS}
    lista = find(frame, pyatspi.ROLE_LIST)
    if lista is None:
        raise Failure("the window has no list")
    on = dict.fromkeys(BUTTONS, True)
    at_start = on | {"Midi file": False, "Scan File": False, "Stop Play": False}
    expect_enabled(buttons, at_start, "start")

    # Maximized first: "Get file" is then the first repaint at the size the compositor gives.
    before = list_size(lista)
    # The compositor's key binding acts on the window that has the keyboard.
    wait_for("the window to be active", lambda: frame.getState().contains(pyatspi.STATE_ACTIVE))
    subprocess.run(maximize, check=True)
    time.sleep(1)  # for the compositor's answer to arrive
    press(buttons["Get file"])
    choose_file(app, piece)
    wait_for('"Midi file" enabled', lambda: enabled(buttons["Midi file"]))
    print("Get file: chose the piece in the file dialog")

    def grown():
        width, height = list_size(lista)
        return (width, height) if width > before[0] and height > before[1] else None

    after = wait_for("the list to grow", grown)
    print(f"maximized: the list grew from {before[0]}x{before[1]} to {after[0]}x{after[1]}")

    press(buttons["Midi file"])
    wait_for('"Stop Play" enabled', lambda: enabled(buttons["Stop Play"]))
    expect_enabled(buttons, on | {"Midi file": False}, '"Midi file"')
    print("Midi file: playing")

    press(buttons["Scan File"])
    rows = wait_for("the scan's lines", lambda: list_rows(lista))
    if "Title: Test  " not in rows:
        raise Failure(f"the scan listed {rows}")
    print(f"Scan File: {len(rows)} lines, the title among them")

    press(buttons["Stop Play"])
    wait_for('"Stop Play" disabled', lambda: not enabled(buttons["Stop Play"]))
    print("Stop Play: stopped")

    press(buttons["Exit"])
    print("Exit: pressed")


def main():
    try:
        drive(sys.argv[1], sys.argv[2:])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
