"""What the tests that drive brindal over the accessibility bus share: finding its window and
buttons, reading the list, pressing a button, and waiting with a deadline for what should come."""
import time

import pyatspi

BUTTONS = ("Get file", "Midi file", "Scan File", "Stop Play", "Exit")


class Failure(Exception):
    pass


def wait_for(what, probe, seconds=20.0):
    """Returns probe()'s first true answer, polling; fails naming `what` when none comes."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            answer = probe()
        except Exception:  # the tree changes under us while the window works
            answer = None
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.1)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(node, role, name=None):
    for each in descendants(node):
        if each.getRole() == role and (name is None or each.name == name):
            return each
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Brindal":
            return app
    return None


def enabled(widget):
    return widget.getState().contains(pyatspi.STATE_SENSITIVE)


def press(widget):
    if not enabled(widget):
        raise Failure(f'"{widget.name}" is disabled')
    widget.queryAction().doAction(0)


def list_rows(lista):
    return [row.name for row in descendants(lista) if row.getRole() == pyatspi.ROLE_LIST_ITEM]
