#!/usr/bin/python3
"""A server that takes every connection on a free loopback port and never answers,
as a database server that hangs would. Writes its port to the file given, then runs
until it is killed.

Usage: silent_server.py <port file>
"""

import socket
import sys


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen()
    with open(sys.argv[1], "w", encoding="ascii") as port_file:
        port_file.write(f"{listener.getsockname()[1]}\n")
    held = []  # kept open, never read from or written to
    while True:
        connection, _ = listener.accept()
        held.append(connection)


if __name__ == "__main__":
    sys.exit(main())
