#!/usr/bin/python3
"""Checks, over the accessibility bus, what brindal shows once started with a file on its
command line, then presses "Exit".

Usage: open_from_command_line.py chosen|plays|refused [TEXT]

chosen:  the file is chosen and nothing else done: "Midi file" on, "Scan File" and "Stop Play"
         off, the list empty.
plays:   as chosen; then "Midi file" plays it and "Scan File" lists its title.
refused: a message box says TEXT at once; once it is answered, "Midi file", "Scan File" and
         "Stop Play" are off and the list is empty.
Exits non-zero with the reason on the first thing that is not as expected.
"""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from brindal_over_atspi import (BUTTONS, Failure, application, descendants, enabled,  # noqa: E402
                                find, list_rows, press, wait_for)


def message_box(app):
    for role in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
        box = find(app, role)
        if box is not None:
            return box
    return None


def answer_box(app, text):
    box = wait_for("a message box", lambda: message_box(app))
    said = [node.name for node in descendants(box) if node.getRole() == pyatspi.ROLE_LABEL]
    if text not in said:
        raise Failure(f"the message box says {said}, not {text!r}")
    press(wait_for("its OK", lambda: find(box, pyatspi.ROLE_PUSH_BUTTON, "OK")))
    wait_for("the box to close", lambda: message_box(app) is None)
    print(f'the message box said "{text}"')


def drive(case, text=None):
    app = wait_for("brindal on the accessibility bus", application, seconds=30)
    if case == "refused":
        answer_box(app, text)
    frame = wait_for("the window", lambda: app[0])
    buttons = {}
    for node in descendants(frame):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name in BUTTONS:
            buttons[node.name] = node
    lista = next(n for n in descendants(frame) if n.getRole() == pyatspi.ROLE_LIST)
    states = {name: enabled(buttons[name]) for name in BUTTONS}
    expected = {"Get file": True, "Midi file": case != "refused", "Scan File": False,
                "Stop Play": False, "Exit": True}
    if states != expected:
        raise Failure(f"at start the buttons are {states}, expected {expected}")
    if list_rows(lista):
        raise Failure(f"the list holds {list_rows(lista)}")
    if case == "refused":
        print("the file is refused: Midi file, Scan File and Stop Play off, the list empty")
    else:
        print("the file is chosen: Midi file on, Scan File and Stop Play off, the list empty")

    if case == "plays":
        buttons["Midi file"].queryAction().doAction(0)
        wait_for('"Stop Play" on', lambda: enabled(buttons["Stop Play"]))
        buttons["Scan File"].queryAction().doAction(0)
        listed = wait_for("the scan's lines", lambda: list_rows(lista))
        if "Title: Test  " not in listed:
            raise Failure(f"the scan listed {listed}")
        print(f"Midi file played the file and Scan File listed {len(listed)} lines")
    buttons["Exit"].queryAction().doAction(0)


if __name__ == "__main__":
    try:
        drive(*sys.argv[1:])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
