/*
 * Converts between QString and bytes of code page 1252, one byte for one UTF-16 unit. decode() and
 * encodeCharacter() share one table for 0x80 to 0x9F, read in opposite directions, so decoded
 * bytes encode back to themselves. encode() refuses a text it cannot hold in full and has
 * unrepresentableCharacters() collect what to name in the error.
 */
#include "Windows1252.h"

#include "EIBError.h"
#include "RefusedCharacters.h"

#include <QList>

#include <array>
#include <optional>

namespace ibx::Windows1252 {
namespace {

// Bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> HighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> encodeCharacter(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<char>(character);
    // The position in the table gives the byte: U+20AC at index 0 becomes 0x80, U+2122 at index 25
    // becomes 0x99.
    for (std::size_t index = 0; index < HighControlRange.size(); ++index)
        if (HighControlRange[index] == character)
            return static_cast<char>(0x80 + index);
    return std::nullopt;
}

} // namespace

QString decode(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        // char may be signed, and a byte from 0x80 up would then be negative and miss the table
        // range.
        const auto code = static_cast<unsigned char>(byte);
        *out++ = (code >= 0x80 && code < 0xA0) ? QChar(HighControlRange[code - 0x80]) : QChar(code);
    }
    return text;
}

QString unrepresentableCharacters(const QString& text)
{
    QString refused;
    for (qsizetype index = 0; index < text.size();) {
        // One character: a surrogate pair, or a single unit (an unpaired surrogate too,
        // which toUcs4 would make U+FFFD, a character the text does not hold).
        const bool pair = text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate();
        const QStringView character = QStringView(text).mid(index, pair ? 2 : 1);
        const char32_t code = pair ? QChar::surrogateToUcs4(text[index], text[index + 1]) : text[index].unicode();
        // Each refused character is listed once, in order of first appearance.
        if (!encodeCharacter(code) && !refused.contains(character))
            refused += character;
        index += character.size();
    }
    return refused;
}

QByteArray encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar character : text) {
        // Works on single units: the first half of a surrogate pair is in no range of the table,
        // so it already leads to the refusal, and the message then names the whole pair.
        const std::optional<char> byte = encodeCharacter(character.unicode());
        if (!byte)
            throw EIBError(
                QStringLiteral("Il testo contiene caratteri non rappresentabili nella tabella codici 1252: %1")
                    .arg(describeRefusedCharacters(text, unrepresentableCharacters(text))));
        bytes += *byte;
    }
    return bytes;
}

} // namespace ibx::Windows1252
