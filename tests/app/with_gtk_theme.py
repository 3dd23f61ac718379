#!/usr/bin/python3
"""Checks, over the accessibility bus, that the brindal process PID shows as one application,
"Brindal", with its window and buttons; then presses "Exit".

Usage: with_gtk_theme.py PID
Exits non-zero with the reason on the first thing that is not as expected.
"""
import os
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from brindal_over_atspi import (BUTTONS, Failure, application, descendants, press,  # noqa: E402
                                wait_for)


def applications_of(pid):
    found = []
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                found.append(app.name)
        except Exception:  # an application that went away meanwhile
            pass
    return found


def main(pid):
    app = wait_for("brindal on the accessibility bus", application, seconds=30)
    frame = wait_for("the window", lambda: app[0])
    buttons = {n.name: n for n in descendants(frame)
               if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name in BUTTONS}
    if sorted(buttons) != sorted(BUTTONS):
        raise Failure(f"the window shows the buttons {sorted(buttons)}")
    # Whatever else registers does so while the program starts; give it the time to.
    time.sleep(2)
    shown = applications_of(pid)
    if shown != ["Brindal"]:
        raise Failure(f"the process shows on the accessibility bus as {shown}")
    print('the process shows once on the accessibility bus, as "Brindal"')
    press(buttons["Exit"])


try:
    main(int(sys.argv[1]))
except Failure as failure:
    print("FAIL:", failure)
    sys.exit(1)
