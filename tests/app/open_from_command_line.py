#!/usr/bin/python3
"""Checks, over the accessibility bus, what brindal shows once started with a file on its
command line, then presses "Exit".

Usage: open_from_command_line.py chosen|missing|plays

chosen:  the file is chosen and nothing else done: "Midi file" on, "Scan File" and "Stop Play"
         off, the list empty.
missing: as chosen; then "Midi file" fails and its tooltip says that the file does not exist.
plays:   as chosen; then "Midi file" plays it and "Scan File" lists its title.
Exits non-zero with the reason on the first thing that is not as expected.
"""
import os
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from brindal_over_atspi import (BUTTONS, Failure, application, descendants, enabled,  # noqa: E402
                                list_rows, wait_for)


def drive(case):
    app = wait_for("brindal on the accessibility bus", application, seconds=30)
    frame = wait_for("the window", lambda: app[0])
    buttons = {}
    for node in descendants(frame):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and node.name in BUTTONS:
            buttons[node.name] = node
    lista = next(n for n in descendants(frame) if n.getRole() == pyatspi.ROLE_LIST)
    states = {name: enabled(buttons[name]) for name in BUTTONS}
    expected = {"Get file": True, "Midi file": True, "Scan File": False, "Stop Play": False,
                "Exit": True}
    if states != expected:
        raise Failure(f"at start the buttons are {states}, expected {expected}")
    if list_rows(lista):
        raise Failure(f"the list holds {list_rows(lista)}")
    print("the file is chosen: Midi file on, Scan File and Stop Play off, the list empty")

    if case == "missing":
        buttons["Midi file"].queryAction().doAction(0)
        wait_for('"Midi file" off', lambda: not enabled(buttons["Midi file"]))
        reason = buttons["Midi file"].description
        if reason != "The file does not exist.":
            raise Failure(f'"Midi file" says "{reason}"')
        print(f'Midi file: "{reason}"')
    elif case == "plays":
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
        drive(sys.argv[1])
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)
