#!/usr/bin/env python3
# Writes ibx/SingleByteCharacterSets.cpp: the upper half (bytes 0x80 to 0xFF) of each
# single-byte character set of Firebird that Corvella converts, from the mapping
# tables Python's codecs carry (the Unicode consortium's and the vendors' own), with
# the few bytes where Firebird's own tables differ from them taken as Firebird reads
# them (client_layer_test checks every byte against the server). Bytes below 0x80 are
# ASCII in every one of them. A byte a set leaves undefined is 0xFFFF.
#
#   python3 scripts/character-set-tables.py > ibx/SingleByteCharacterSets.cpp && clang-format -i ibx/SingleByteCharacterSets.cpp
import codecs

# Firebird's id and name (RDB$CHARACTER_SETS), and the codec of the same table.
SETS = [
    (2, "ASCII", "ascii"),
    (9, "DOS737", "cp737"), (10, "DOS437", "cp437"), (11, "DOS850", "cp850"),
    (12, "DOS865", "cp865"), (13, "DOS860", "cp860"), (14, "DOS863", "cp863"),
    (15, "DOS775", "cp775"), (16, "DOS858", "cp858"), (17, "DOS862", "cp862"),
    (18, "DOS864", "cp864"),
    (21, "ISO8859_1", "iso8859_1"), (22, "ISO8859_2", "iso8859_2"), (23, "ISO8859_3", "iso8859_3"),
    (34, "ISO8859_4", "iso8859_4"), (35, "ISO8859_5", "iso8859_5"), (36, "ISO8859_6", "iso8859_6"),
    (37, "ISO8859_7", "iso8859_7"), (38, "ISO8859_8", "iso8859_8"), (39, "ISO8859_9", "iso8859_9"),
    (40, "ISO8859_13", "iso8859_13"),
    (45, "DOS852", "cp852"), (46, "DOS857", "cp857"), (47, "DOS861", "cp861"),
    (48, "DOS866", "cp866"), (49, "DOS869", "cp869"),
    (51, "WIN1250", "cp1250"), (52, "WIN1251", "cp1251"), (53, "WIN1252", "cp1252"),
    (54, "WIN1253", "cp1253"), (55, "WIN1254", "cp1254"), (58, "WIN1255", "cp1255"),
    (59, "WIN1256", "cp1256"), (60, "WIN1257", "cp1257"), (65, "WIN1258", "cp1258"),
    (63, "KOI8R", "koi8_r"), (64, "KOI8U", "koi8_u"), (66, "TIS620", "cp874"),
]

UNDEFINED = 0xFFFF
# Where Firebird's tables are older than the codecs': ISO 8859-7 before its 2003
# additions, ISO 8859-8 with the old overline and without the direction marks, KOI8-U's
# two Belarusian letters (KOI8-RU), TIS-620 as Windows-874 with every byte defined.
FIREBIRD_DIFFERS = {
    "ISO8859_7": {0xA1: 0x02BD, 0xA2: 0x02BC, 0xA4: UNDEFINED, 0xA5: UNDEFINED, 0xAA: UNDEFINED},
    "ISO8859_8": {0xAF: 0x203E, 0xFD: UNDEFINED, 0xFE: UNDEFINED},
    "KOI8U": {0xAE: 0x045E, 0xBE: 0x040E},
    # Windows-874's letters, the C1 control of the same value where it has none, and
    # the eight bytes it leaves undefined as the private-use characters U+F8C1 to U+F8C8.
    "TIS620": {
        **{byte: byte for byte in range(0x80, 0xA0) if byte not in b"\x80\x85\x91\x92\x93\x94\x95\x96\x97"},
        **{byte: 0xF8C1 + index for index, byte in enumerate([0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF])},
    },
}


def upper_half(name, codec):
    codes = []
    for byte in range(0x80, 0x100):
        if byte in FIREBIRD_DIFFERS.get(name, {}):
            codes.append(FIREBIRD_DIFFERS[name][byte])
            continue
        try:
            text = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            codes.append(UNDEFINED)
            continue
        assert len(text) == 1 and ord(text) < 0x10000, (codec, byte)
        codes.append(ord(text))
    return codes


print("// Made by scripts/character-set-tables.py; not edited by hand.")
print()
print('#include "SingleByteCharacterSets.h"')
print()
print("namespace ibx {")
print("namespace {")
print()
for id_, name, codec in SETS:
    codes = upper_half(name, codec)
    print(f"constexpr TUpperHalf {name} = {{")
    for row in range(0, 128, 8):
        print("    " + " ".join(f"0x{code:04X}," for code in codes[row:row + 8]))
    print("};")
    print()
print("} // namespace")
print()
print("const TSingleByteCharacterSet SingleByteCharacterSets[] = {")
for id_, name, codec in SETS:
    print(f'    {{{id_}, "{name}", &{name}}},')
print("};")
print()
print("const std::span<const TSingleByteCharacterSet> SingleByteCharacterSetList(SingleByteCharacterSets);")
print()
print("} // namespace ibx")
