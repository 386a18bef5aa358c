#!/usr/bin/env python3
"""Prints the icon of a Windows program (its first icon group) or of an .ico file, one
picture a line, smallest first, as the picture's own header describes it:

    <width>x<height> <bits per pixel> <png|bmp> <SHA-256 of the picture's bytes>

so that a program's icon and the .ico it was made from print the same lines; and
prints a program's application manifest (RT_MANIFEST 1), read from the file itself.

    icon_resource.py icon <program.exe | file.ico>
    icon_resource.py manifest <program.exe>

Ends with status 1 when there is no icon or no manifest, or a picture's size differs
from what its directory entry says."""

import hashlib
import struct
import sys

from pe_resources import fail, resources

RT_ICON = 3
RT_GROUP_ICON = 14
RT_MANIFEST = 24


def directory(data, entry_size):
    """(width, height, bits, size, id or offset) of each entry of an icon directory."""
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        fail("not an icon directory")
    for index in range(count):
        width, height, _, _, _, bits, size = struct.unpack_from("<BBBBHHI", data, 6 + entry_size * index)
        # The last field: a resource id (2 bytes) in a program, an offset (4) in a file.
        where = struct.unpack_from("<H" if entry_size == 14 else "<I", data, 6 + entry_size * index + 12)[0]
        yield width or 256, height or 256, bits, size, where


def describe(picture, width, height):
    if picture[:8] == b"\x89PNG\r\n\x1a\n":
        own_width, own_height, depth, colour = struct.unpack_from(">IIBB", picture, 16)
        bits = depth * {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
        kind = "png"
    else:
        own_width, double_height, _, bits = struct.unpack_from("<iiHH", picture, 4)
        # A bitmap counts its height twice: the colours, then the transparency mask.
        own_height = double_height // 2
        kind = "bmp"
    if (own_width, own_height) != (width, height):
        fail(f"a {width}x{height} entry holds a {own_width}x{own_height} picture")
    return f"{width}x{height} {bits} {kind} {hashlib.sha256(picture).hexdigest()}"


def program_icon(data):
    groups = resources(data, RT_GROUP_ICON)
    if not groups:
        fail("no icon group")
    pictures = resources(data, RT_ICON)
    lines = []
    for width, height, _, size, picture_id in directory(next(iter(groups.values())), 14):
        if picture_id not in pictures:
            fail(f"the icon group names icon {picture_id}, which is missing")
        lines.append((width, describe(pictures[picture_id][:size], width, height)))
    return lines


def file_icon(data):
    return [(width, describe(data[offset:offset + size], width, height))
            for width, height, _, size, offset in directory(data, 16)]


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("icon", "manifest"):
        print("usage: icon_resource.py icon <program.exe | file.ico>\n"
              "       icon_resource.py manifest <program.exe>", file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[2], "rb") as source:
        data = source.read()
    if sys.argv[1] == "manifest":
        manifest = resources(data, RT_MANIFEST).get(1)
        if manifest is None:
            fail("no application manifest (RT_MANIFEST 1)")
        sys.stdout.write(manifest.decode("utf-8"))
        return
    lines = program_icon(data) if data[:2] == b"MZ" else file_icon(data)
    for _, line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main()
