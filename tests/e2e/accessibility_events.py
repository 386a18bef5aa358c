#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does and writes every event it
receives, one a line, tab-separated: type, the source's role, name and description,
the two details and the event's data (tabs and line breaks as spaces).

    accessibility_events.py <events file> <ready file>

The ready file is written once the listener is registered: from then on Qt's bridge
sends the events, for programs started afterwards as well. Runs until it is stopped.
"""
import sys

import pyatspi

EVENTS = ("object", "window", "focus")


def flat(value):
    return " ".join(str(value).split("\t")).replace("\n", " ").replace("\r", " ")


def main():
    events_path, ready_path = sys.argv[1], sys.argv[2]
    out = open(events_path, "w", buffering=1, encoding="utf-8")

    def record(event):
        role = name = description = "?"
        try:
            source = event.source
            role, name, description = source.getRoleName(), source.name, source.description
        except Exception:  # an object gone before it could be asked keeps "?"
            pass
        fields = (event.type, role, name, description, event.detail1, event.detail2, event.any_data)
        out.write("\t".join(flat(field) for field in fields) + "\n")

    pyatspi.Registry.registerEventListener(record, *EVENTS)
    with open(ready_path, "w", encoding="utf-8") as ready:
        ready.write("ready\n")
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
