// The attach's names and password as the client reads them on a platform other than
// Windows: in the encoding of the process's locale.

#include "ClientText.h"

#include <QStringDecoder>

#include <iconv.h>
#include <langinfo.h>

#include <cstddef>
#include <optional>

namespace ibx::ClientText {
namespace {

// Whether iconv_open succeeded. Its failure value is (iconv_t)-1 by POSIX's own
// definition, so the integer cast to a pointer is the interface's, not ours to avoid.
bool opened(iconv_t handle)
{
    return handle != iconv_t(-1); // NOLINT(performance-no-int-to-ptr)
}

// A conversion from UTF-8 to the locale's encoding, exact: no transliteration, a
// character the encoding lacks fails it.
class TLocaleEncoder {
public:
    TLocaleEncoder() : FHandle(iconv_open(nl_langinfo(CODESET), "UTF-8")) {}
    TLocaleEncoder(const TLocaleEncoder&) = delete;
    TLocaleEncoder& operator=(const TLocaleEncoder&) = delete;
    ~TLocaleEncoder()
    {
        if (opened(FHandle))
            iconv_close(FHandle);
    }

    std::optional<QByteArray> encode(const QString& text)
    {
        if (!opened(FHandle))
            return std::nullopt;
        QByteArray utf8 = text.toUtf8();
        if (QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom).decode(utf8) != text)
            return std::nullopt; // an unpaired surrogate has no UTF-8 of its own
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        QByteArray bytes(utf8.size() * 4 + 16, Qt::Uninitialized);
        char* in = utf8.data();
        std::size_t inLeft = std::size_t(utf8.size());
        char* out = bytes.data();
        std::size_t outLeft = std::size_t(bytes.size());
        if (iconv(FHandle, &in, &inLeft, &out, &outLeft) == std::size_t(-1) ||
            iconv(FHandle, nullptr, nullptr, &out, &outLeft) == std::size_t(-1))
            return std::nullopt;
        bytes.truncate(out - bytes.data());
        return bytes;
    }

private:
    iconv_t FHandle;
};

} // namespace

QString encodingName()
{
    return QStringLiteral("codifica %1 della sessione").arg(QString::fromLatin1(nl_langinfo(CODESET)));
}

QString unrepresentableCharacters(const QString& text)
{
    TLocaleEncoder encoder;
    QString refused;
    for (qsizetype index = 0, units = 1; index < text.size(); index += units) {
        units = text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(index, units);
        if (!encoder.encode(character) && !refused.contains(character))
            refused += character;
    }
    return refused;
}

QByteArray encode(const QString& text)
{
    return TLocaleEncoder().encode(text).value_or(QByteArray());
}

} // namespace ibx::ClientText
