#!/usr/bin/python3
"""Presses a window's close box the way a window manager does (ICCCM 4.2.8.1): a
WM_PROTOCOLS ClientMessage carrying WM_DELETE_WINDOW. Under a bare Xvfb there is no
window manager to do it, and `xdotool windowclose` destroys the window instead,
which no operator can do.

Usage: close_window.py <window id>   (DISPLAY names the X server)
"""

import sys

from Xlib import X, display
from Xlib.protocol import event


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    connection = display.Display()
    window = connection.create_resource_object("window", int(sys.argv[1], 0))
    wm_protocols = connection.intern_atom("WM_PROTOCOLS")
    wm_delete_window = connection.intern_atom("WM_DELETE_WINDOW")
    # A window manager sends it only to clients that take part in the protocol.
    if wm_delete_window not in (window.get_wm_protocols() or []):
        print(f"window {sys.argv[1]} does not accept WM_DELETE_WINDOW", file=sys.stderr)
        return 1
    message = event.ClientMessage(
        window=window,
        client_type=wm_protocols,
        data=(32, [wm_delete_window, X.CurrentTime, 0, 0, 0]),
    )
    window.send_event(message, event_mask=X.NoEventMask)
    connection.sync()
    return 0


if __name__ == "__main__":
    sys.exit(main())
