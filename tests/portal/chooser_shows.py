#!/usr/bin/python3
"""Prints what the desktop portal's GTK file chooser shows, read through the accessibility bus:
one line "filter NAME" for each entry of its filter list, "current NAME" for the one chosen, and
"file NAME" for each name in its list of files."""
import pyatspi


def descendants(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


def windows(app):
    for index in range(app.childCount):
        window = app.getChildAtIndex(index)
        if window is not None:
            yield window


def main():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "xdg-desktop-portal-gtk":
            continue
        # The portal keeps the windows of earlier choosers, hidden: only the one shown counts.
        shown = [w for w in windows(app) if w.getState().contains(pyatspi.STATE_SHOWING)]
        for node in (n for w in shown for n in (w, *descendants(w))):
            role = node.getRoleName()
            if role == "combo box":
                print("current", node.name)
                for entry in descendants(node):
                    if entry.getRoleName() == "menu item":
                        print("filter", entry.name)
            elif role == "table" and node.name == "Files":
                table = node.queryTable()
                headers = [table.getColumnHeader(c).name for c in range(table.nColumns)]
                column = headers.index("Name")
                for row in range(table.nRows):
                    # The name column holds an icon and the name, one cell inside the other.
                    cell = table.getAccessibleAt(row, column)
                    names = [n.name for n in [cell, *descendants(cell)] if n.name]
                    print("file", names[0] if names else "")


main()
