"""The resources of a Windows program, read from the file itself (no Windows API):
the reading that the resource readers beside it share."""

import os
import struct
import sys


def fail(message):
    print(f"{os.path.basename(sys.argv[0])}: {message}", file=sys.stderr)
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
    """(id, or the name for a named entry; offset field) of one resource directory."""
    named, numbered = struct.unpack_from("<HH", data, base + offset + 12)
    for index in range(named + numbered):
        name, target = struct.unpack_from("<II", data, base + offset + 16 + 8 * index)
        if name & 0x80000000:
            start = base + (name & 0x7FFFFFFF)
            length = struct.unpack_from("<H", data, start)[0]
            name = data[start + 2:start + 2 + 2 * length].decode("utf-16-le")
        yield name, target


def subdirectory(target):
    if not target & 0x80000000:
        fail("a resource directory ends too early")
    return target & 0x7FFFFFFF


def resources(data, resource_type):
    """{name or id: bytes} of every resource of one type, in its first language."""
    sections, resource_rva = sections_and_resources(data)
    base = file_offset(sections, resource_rva)
    found = {}
    for type_id, type_target in directory_entries(data, base, 0):
        if type_id != resource_type:
            continue
        for name, name_target in directory_entries(data, base, subdirectory(type_target)):
            for _, language_target in directory_entries(data, base, subdirectory(name_target)):
                data_rva, size = struct.unpack_from("<II", data, base + language_target)
                start = file_offset(sections, data_rva)
                found[name] = data[start:start + size]
                break
    return found
