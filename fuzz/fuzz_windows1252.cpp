// The Windows-1252 codec on any input, read once as bytes and once as UTF-16 text.
// Every byte string survives decode then encode unchanged. A text encodes exactly
// when unrepresentableCharacters() finds nothing, and then decodes back to itself;
// otherwise encode refuses with EIBError naming exactly the characters the code page
// lacks, each once, in order of appearance (by code point those that would not show).

#include "Invariant.h"

#include "common/Exception.h"
#include "ibx/EIBError.h"
#include "ibx/RefusedCharacters.h"
#include "ibx/Windows1252.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <QList>

namespace {

// The 256 characters the code page has: the images of the 256 bytes, which the byte
// round trip (checked on every input) proves distinct.
const QString& representable()
{
    static const QString characters = [] {
        QByteArray all(256, Qt::Uninitialized);
        for (int byte = 0; byte < 256; ++byte)
            all[byte] = static_cast<char>(byte);
        return ibx::Windows1252::decode(all);
    }();
    return characters;
}

bool isRepresentable(uint character)
{
    return character <= 0xFFFF && representable().contains(QChar(static_cast<char16_t>(character)));
}

void checkBytes(const QByteArray& bytes)
{
    const QString text = ibx::Windows1252::decode(bytes);
    require(text.size() == bytes.size(), "one character per byte");
    require(ibx::Windows1252::unrepresentableCharacters(text).isEmpty(), "decoded text is representable");
    require(ibx::Windows1252::encode(text) == bytes, "decode then encode gives the bytes back");
}

void checkText(const QString& text)
{
    // What unrepresentableCharacters() must name, worked out character by character: a
    // surrogate pair is one character, an unpaired surrogate one of its own.
    QString expected;
    for (qsizetype index = 0; index < text.size();) {
        const bool pair = text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate();
        const QString character = text.mid(index, pair ? 2 : 1);
        const uint code = pair ? QChar::surrogateToUcs4(text[index], text[index + 1]) : text[index].unicode();
        if (!isRepresentable(code) && !expected.contains(character))
            expected += character;
        index += character.size();
    }
    const QString refused = ibx::Windows1252::unrepresentableCharacters(text);
    require(refused == expected, "exactly the missing characters, each once, in order");

    QByteArray encoded;
    QString failure;
    try {
        encoded = ibx::Windows1252::encode(text);
    } catch (const ibx::EIBError& error) {
        failure = FailureMessage(error);
    }
    require(failure.isEmpty() == refused.isEmpty(), "encodes exactly when nothing is unrepresentable");
    if (failure.isEmpty()) {
        require(encoded.size() == text.size(), "one byte per character");
        require(ibx::Windows1252::decode(encoded) == text, "an encoded text decodes back to itself");
    } else {
        require(failure.endsWith(ibx::describeRefusedCharacters(text, refused)), "the refusal names the characters");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * sizeof(char16_t)); // the input may be unaligned
    checkText(text);
    return 0;
}
