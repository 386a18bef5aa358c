#!/usr/bin/env python3
"""Reads the icon and the application manifest back from a built Corvella.exe:

    exe_resources_test.py <Corvella.exe> <corvella.ico> <rendered folder> <sizes>

<corvella.ico> is the icon the build made, <rendered folder> holds the pictures it was
made from (corvella-<size>.png), <sizes> is the list of sizes the build renders,
comma-separated. Ends with status 1 and says what differs on the first failure."""

import hashlib
import os
import sys
import xml.etree.ElementTree as ElementTree

from icon_resource import file_icon, program_icon
from pe_resources import resources

RT_MANIFEST = 24
ASSEMBLY = "urn:schemas-microsoft-com:asm.v1"
ASSEMBLY_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
WINDOWS_SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
# Windows 10's identifier, which Windows 11 shares.
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"

failures = []


def expect(what, expected, found):
    status = "ok  " if expected == found else "FAIL"
    print(f"{status} {what}: {found!r}" + ("" if expected == found else f" (expected {expected!r})"))
    if expected != found:
        failures.append(what)


def check_icon(program, ico, rendered, sizes):
    in_program = program_icon(program)
    expect("the icon's sizes", sizes, [width for width, _ in sorted(in_program)])
    expect("the icon's pictures, against the .ico the build made",
           [line for _, line in sorted(file_icon(ico))], [line for _, line in sorted(in_program)])
    for width, line in sorted(in_program):
        size, bits, kind, digest = line.split()
        expect(f"{size}: bits per pixel (with transparency)", "32", bits)
        if kind == "png":
            with open(os.path.join(rendered, f"corvella-{width}.png"), "rb") as picture:
                expect(f"{size}: the rendered picture, unchanged", hashlib.sha256(picture.read()).hexdigest(), digest)


def check_manifest(program):
    text = resources(program, RT_MANIFEST).get(1)
    expect("an application manifest (RT_MANIFEST 1)", True, text is not None)
    if text is None:
        return
    root = ElementTree.fromstring(text)
    expect("the root", f"{{{ASSEMBLY}}}assembly", root.tag)
    expect("manifestVersion", "1.0", root.get("manifestVersion"))
    level = root.find(f"{{{ASSEMBLY_V3}}}trustInfo/{{{ASSEMBLY_V3}}}security/{{{ASSEMBLY_V3}}}requestedPrivileges/"
                      f"{{{ASSEMBLY_V3}}}requestedExecutionLevel")
    expect("requestedExecutionLevel", ("asInvoker", "false"),
           None if level is None else (level.get("level"), level.get("uiAccess")))
    expect("supportedOS", [WINDOWS_10],
           [os_entry.get("Id").lower() for os_entry in root.iter(f"{{{COMPATIBILITY}}}supportedOS")])
    expect("dpiAwareness", ["PerMonitorV2"],
           [entry.text.strip() for entry in root.iter(f"{{{WINDOWS_SETTINGS_2016}}}dpiAwareness")])
    # The program keeps the system's ANSI code page: no activeCodePage in any namespace.
    expect("activeCodePage", [], [element.tag for element in root.iter() if element.tag.endswith("}activeCodePage")])


def main():
    if len(sys.argv) != 5:
        print("usage: exe_resources_test.py <Corvella.exe> <corvella.ico> <rendered folder> <sizes>", file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[1], "rb") as source:
        program = source.read()
    with open(sys.argv[2], "rb") as source:
        ico = source.read()
    check_icon(program, ico, sys.argv[3], [int(size) for size in sys.argv[4].split(",")])
    check_manifest(program)
    if failures:
        print(f"{len(failures)} of the checks failed: {', '.join(failures)}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
