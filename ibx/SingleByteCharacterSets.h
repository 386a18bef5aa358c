#pragma once

// The single-byte character sets of Firebird that Corvella converts, as tables made
// from the sets' published mappings (SingleByteCharacterSets.cpp, written by
// scripts/character-set-tables.py). Private to the client layer.

#include <array>
#include <span>

namespace ibx {

// The characters of bytes 0x80 to 0xFF; 0xFFFF for a byte the set leaves undefined.
// Bytes below 0x80 are ASCII in every set.
using TUpperHalf = std::array<char16_t, 128>;

struct TSingleByteCharacterSet {
    int id;           // RDB$CHARACTER_SET_ID
    const char* name; // RDB$CHARACTER_SET_NAME
    const TUpperHalf* upperHalf;
};

extern const std::span<const TSingleByteCharacterSet> SingleByteCharacterSetList;

} // namespace ibx
