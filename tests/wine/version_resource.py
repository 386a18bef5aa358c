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

RT_VERSION = 16


def fail(message):
    print(f"version_resource.py: {message}", file=sys.stderr)
    sys.exit(1)


def sections_and_resources(data):
    """The section table and the resource directory's RVA of a PE file."""
    if data[:2] != b"MZ":
        fail("not an MZ executable")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        fail("no PE signature")
    section_count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1 - optional)
    if directories < optional:
        fail(f"unknown optional header magic {magic:#x}")
    resource_rva, resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
    if resource_size == 0:
        fail("no resources")
    sections = []
    for index in range(section_count):
        entry = optional + optional_size + 40 * index
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, entry + 8)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer))
    return sections, resource_rva


def file_offset(sections, rva):
    for virtual_address, size, raw_pointer in sections:
        if virtual_address <= rva < virtual_address + size:
            return rva - virtual_address + raw_pointer
    fail(f"RVA {rva:#x} lies in no section")


def directory_entries(data, base, offset):
    """(id or None for a named entry, offset field) of one resource directory."""
    named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
    for index in range(named + numbered):
        name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * index)
        yield (None if name & 0x80000000 else name), target


def version_resource(data):
    """The bytes of the first RT_VERSION resource (any name, any language)."""
    sections, resource_rva = sections_and_resources(data)
    base = file_offset(sections, resource_rva)
    offset = 0
    for wanted in (RT_VERSION, "any"):
        for identifier, target in directory_entries(data, base, offset):
            if wanted == "any" or identifier == wanted:
                break
        else:
            fail("no version resource")
        if not target & 0x80000000:
            fail("a resource directory ends too early")
        offset = target & 0x7FFFFFFF
    # The first entry of the language level: a data entry.
    for _, target in directory_entries(data, base, offset):
        data_rva, size = struct.unpack_from("<II", data, base + target)
        start = file_offset(sections, data_rva)
        return data[start:start + size]
    fail("no language under the version resource")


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
