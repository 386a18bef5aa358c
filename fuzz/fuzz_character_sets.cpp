// The column character sets on any input: the first byte names the set (any id, the
// unknown ones too), the rest is read once as bytes and once as UTF-16 text. A set
// without a conversion refuses both ways. Otherwise every byte string decodes, and
// goes back to the same bytes when every byte of it is one the set defines (for UTF-8,
// when it is well formed); a text encodes exactly when unrepresentableCharacters()
// finds nothing, and then decodes back to itself.

#include "Invariant.h"

#include "ibx/CharacterSet.h"
#include "ibx/EIBError.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

std::optional<QString> decoded(const ibx::TCharacterSet& characterSet, const QByteArray& bytes)
{
    try {
        return characterSet.decode(bytes);
    } catch (const ibx::EIBError&) {
        return std::nullopt;
    }
}

std::optional<QByteArray> encoded(const ibx::TCharacterSet& characterSet, const QString& text)
{
    try {
        return characterSet.encode(text);
    } catch (const ibx::EIBError&) {
        return std::nullopt;
    }
}

bool wellFormedUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

void check(const ibx::TCharacterSet& characterSet, const QByteArray& bytes, const QString& text)
{
    const std::optional<QString> read = decoded(characterSet, bytes);
    if (!read) {
        require(!encoded(characterSet, text), "a set that cannot be read cannot be written");
        return;
    }
    const bool utf8 = characterSet.name() == "UTF8" || characterSet.name() == "UNICODE_FSS";
    if (!characterSet.usesCodePage() && !utf8)
        require(read->size() == bytes.size(), "one character per byte");
    const bool whole = utf8 ? wellFormedUtf8(bytes) : !read->contains(QChar::ReplacementCharacter);
    if (whole && characterSet.unrepresentableCharacters(*read).isEmpty())
        require(encoded(characterSet, *read) == bytes, "defined bytes go back as themselves");

    const bool representable = characterSet.unrepresentableCharacters(text).isEmpty();
    const std::optional<QByteArray> written = encoded(characterSet, text);
    require(written.has_value() == representable, "encodes exactly when nothing is unrepresentable");
    if (written)
        require(decoded(characterSet, *written) == text, "an encoded text decodes back to itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const ibx::TCharacterSet characterSet(data[0]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QString text(static_cast<qsizetype>((size - 1) / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data + 1, std::size_t(text.size()) * sizeof(char16_t)); // the input may be unaligned
    check(characterSet, bytes, text);
    return 0;
}
