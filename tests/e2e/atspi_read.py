#!/usr/bin/env python3
"""Reads the running window over the accessibility bus, as a screen reader does.

    atspi_read.py tree            the listing's role, name, text and caret; the count field
    atspi_read.py count SECONDS   events on the bus from the window during SECONDS, by kind

Prints `key: value` lines; exits 1 when the window is not on the bus.
"""
import sys
import threading
import time

import pyatspi


def find_app(name="Combinations", timeout=10.0):
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def tree(app):
    listing = None
    count = None
    for node in walk(app):
        role = node.getRoleName()
        if role == "text" and listing is None and node.name == "Комбинации":
            listing = node
        if role == "spin button" and count is None:
            count = node
    if listing is None:
        print("listing: missing")
    else:
        states = listing.getState()
        text = listing.queryText()
        print("listing.role:", listing.getRoleName())
        print("listing.name:", listing.name)
        print("listing.multi_line:", states.contains(pyatspi.STATE_MULTI_LINE))
        print("listing.editable:", states.contains(pyatspi.STATE_EDITABLE))
        print("listing.characters:", text.characterCount)
        print("listing.caret:", text.caretOffset)
        whole = text.getText(0, -1)
        print("listing.lines:", len(whole.split("\n")))
        for n, line in enumerate(whole.split("\n")):
            print(f"listing.line[{n}]:", line)
        at, start, end = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)
        print("listing.caret_line:", at.rstrip("\n"))
    if count is None:
        print("count: missing")
    else:
        value = count.queryValue()
        print("count.role:", count.getRoleName())
        print("count.name:", count.name)
        print("count.value:", int(value.currentValue))


def count_events(app, seconds):
    kinds = {}
    lock = threading.Lock()

    def on_event(event):
        try:
            if event.host_application is None or event.host_application.name != app.name:
                return
        except Exception:
            return
        try:
            kind = f"{event.type} from {event.source.getRoleName()}"
        except Exception:
            kind = event.type
        with lock:
            kinds[kind] = kinds.get(kind, 0) + 1

    # Every kind of event the program can send.
    pyatspi.Registry.registerEventListener(on_event, "object", "window", "focus")
    timer = threading.Timer(seconds, pyatspi.Registry.stop)
    timer.start()
    pyatspi.Registry.start()
    total = 0
    for kind in sorted(kinds):
        print(f"events[{kind}]:", kinds[kind])
        total += kinds[kind]
    print("events.total:", total)
    print(f"events.per_second: {total / seconds:.1f}")


def main():
    app = find_app()
    if app is None:
        print("app: missing")
        return 1
    if sys.argv[1] == "tree":
        tree(app)
    elif sys.argv[1] == "count":
        count_events(app, float(sys.argv[2]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
