#pragma once

#include <QString>

namespace ibx {

// How a refusal names the characters of a text that cannot be stored, each once, in
// order of appearance (`refused`, as unrepresentableCharacters gives them). A
// character that shows as itself stands as itself, beside its refused neighbours
// ("✓日本"); one that would show as nothing or as a stray mark (a zero-width or other
// format character, a combining mark without its letter, a control character, a blank
// other than the space, a surrogate, a private-use or unassigned code point) is named
// by its code point and the place of its first occurrence in the text, counted in
// characters from 1: "✓, U+200B alla posizione 3".
QString describeRefusedCharacters(const QString& text, const QString& refused);

} // namespace ibx
