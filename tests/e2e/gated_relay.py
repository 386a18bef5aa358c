#!/usr/bin/python3
"""A relay on a free loopback port to a server's port that holds every connection,
unanswered, until a gate file exists, as a slow server would; then relays both ways.
Writes its port to the port file, then runs until it is killed.

Usage: gated_relay.py <server port> <port file> <gate file>
"""

import os
import socket
import sys
import threading
import time


def pump(source, sink):
    try:
        while data := source.recv(65536):
            sink.sendall(data)
    except OSError:
        pass
    finally:
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def relay(client, server_port, gate):
    while not os.path.exists(gate):
        time.sleep(0.05)
    server = socket.create_connection(("127.0.0.1", server_port))
    threading.Thread(target=pump, args=(client, server), daemon=True).start()
    pump(server, client)


def main() -> int:
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    server_port, port_path, gate = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen()
    with open(port_path, "w", encoding="ascii") as port_file:
        port_file.write(f"{listener.getsockname()[1]}\n")
    while True:
        client, _ = listener.accept()
        threading.Thread(target=relay, args=(client, server_port, gate), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
