#!/usr/bin/env python3
"""Prints the version resource of a Windows program, read from the file itself
(no Windows API), one field a line:

    FixedFileVersion=1.0.0.0        the binary VS_FIXEDFILEINFO numbers
    FixedProductVersion=1.0.0.0
    <string table>:<name>=<value>   every string of StringFileInfo, e.g.
                                    000004B0:ProductName=Corvella

    version_resource.py <program.exe>

Ends with status 1 when the file has no version resource."""

import struct
import sys

from pe_resources import fail, resources

RT_VERSION = 16


def version_resource(data):
    """The bytes of the first RT_VERSION resource (any name, any language)."""
    found = resources(data, RT_VERSION)
    if not found:
        fail("no version resource")
    return next(iter(found.values()))


def align4(offset):
    return (offset + 3) & ~3


def block(data, offset):
    """One node of VS_VERSIONINFO: (key, value bytes, value type, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_start = offset + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    position = align4(key_end + 2)
    # A text value's length counts UTF-16 units, a binary one's bytes.
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = data[position:position + value_bytes]
    position = align4(position + value_bytes)
    children = []
    while position < end:
        child = block(data, position)
        children.append(child)
        position = align4(child[4])
    return key, value, value_type, children, end


def four_part(most, least):
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"


def main():
    if len(sys.argv) != 2:
        print("usage: version_resource.py <program.exe>", file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[1], "rb") as program:
        data = program.read()
    key, value, _, children, _ = block(version_resource(data), 0)
    if key != "VS_VERSION_INFO" or len(value) < 52:
        fail("the resource is no VS_VERSION_INFO")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", value)
    if signature != 0xFEEF04BD:
        fail("VS_FIXEDFILEINFO has the wrong signature")
    print(f"FixedFileVersion={four_part(file_ms, file_ls)}")
    print(f"FixedProductVersion={four_part(product_ms, product_ls)}")
    for child_key, _, _, tables, _ in children:
        if child_key != "StringFileInfo":
            continue
        for table_key, _, _, strings, _ in tables:
            for name, text, _, _, _ in strings:
                print(f"{table_key}:{name}={text.decode('utf-16-le').rstrip(chr(0))}")


if __name__ == "__main__":
    main()
