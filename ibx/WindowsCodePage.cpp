#include "WindowsCodePage.h"

#include "EIBError.h"
#include "RefusedCharacters.h"

#include <windows.h>

#include <optional>

namespace ibx::WindowsCodePage {
namespace {

// The code pages for which WideCharToMultiByte takes neither WC_NO_BEST_FIT_CHARS nor
// the used-default flag; of the ANSI code pages only UTF-8.
bool takesNoDefaultCharacter(unsigned codePage)
{
    return codePage == CP_UTF8 || codePage == CP_UTF7 || codePage == 42 || codePage == 52936 || codePage == 54936 ||
           (codePage >= 50220 && codePage <= 50229) || (codePage >= 57002 && codePage <= 57011);
}

const wchar_t* wide(const QChar* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

// The text's bytes, or nothing when a character has no byte sequence of its own.
std::optional<QByteArray> encodeExactly(unsigned codePage, QStringView text)
{
    if (text.isEmpty())
        return QByteArray();
    const bool noDefault = takesNoDefaultCharacter(codePage);
    // UTF-8 refuses unpaired surrogates only when asked to.
    const DWORD flags = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : noDefault ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultFlag = noDefault ? nullptr : &usedDefault;
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(codePage, flags, wide(text.data()), length, nullptr, 0, nullptr, usedDefaultFlag);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    if (WideCharToMultiByte(codePage, flags, wide(text.data()), length, bytes.data(), size, nullptr, usedDefaultFlag) !=
            size ||
        usedDefault)
        return std::nullopt;
    // The bytes must read back as the same text: the one exact check for the code
    // pages without the flag, and a second one for the others.
    if (decode(codePage, bytes) != text)
        return std::nullopt;
    return bytes;
}

} // namespace

QString decode(unsigned codePage, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(codePage, 0, bytes.constData(), length, nullptr, 0);
    if (size <= 0)
        throw EIBError(QStringLiteral("I byte non si possono leggere nella tabella codici %1").arg(codePage));
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(codePage, 0, bytes.constData(), length, reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}

QString unrepresentableCharacters(unsigned codePage, const QString& text)
{
    QString refused;
    for (qsizetype index = 0; index < text.size();) {
        // One character: a surrogate pair, or a single unit (an unpaired surrogate too).
        const qsizetype units =
            text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(text).mid(index, units);
        if (!encodeExactly(codePage, character) && !refused.contains(character))
            refused += character;
        index += units;
    }
    return refused;
}

QByteArray encode(unsigned codePage, const QString& text)
{
    if (const std::optional<QByteArray> bytes = encodeExactly(codePage, text))
        return *bytes;
    throw EIBError(QStringLiteral("Il testo contiene caratteri non rappresentabili nella tabella codici %1: %2")
                       .arg(codePage)
                       .arg(describeRefusedCharacters(text, unrepresentableCharacters(codePage, text))));
}

} // namespace ibx::WindowsCodePage
