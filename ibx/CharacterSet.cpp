/*
 * Converts a column's text between the server's bytes and QString for one character set id. The
 * constructor settles the kind, the name and, for a single-byte set, the table; the conversions
 * then only branch on that kind. Code page sets are handed to CodePage, and a set left
 * unconvertible ends in the same refusal whichever conversion is asked for. Encoding first asks
 * which characters cannot be held, so it produces either the bytes of the whole text or an
 * exception.
 */
#include "CharacterSet.h"

#include "CodePage.h"
#include "EIBError.h"
#include "RefusedCharacters.h"
#include "SingleByteCharacterSets.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace ibx {
namespace {

enum Id { None = 0, Octets = 1, UnicodeFss = 3, Utf8 = 4 };

// The sets without a table of their own here, for the refusal to name.
struct TNamedSet {
    int id;
    const char* name;
};
constexpr TNamedSet OtherSets[] = {
    {None, "NONE"}, {Octets, "OCTETS"}, {UnicodeFss, "UNICODE_FSS"},
    {Utf8, "UTF8"}, {5, "SJIS_0208"},   {6, "EUCJ_0208"},
    {19, "NEXT"},   {44, "KSC_5601"},   {50, "CYRL"},
    {56, "BIG_5"},  {57, "GB_2312"},    {67, "GBK"},
    {68, "CP943C"}, {69, "GB18030"},
};

// Marks, in the single-byte tables, a byte that has no character.
constexpr char16_t Undefined = 0xFFFF;

// One character as a text of its own, an unpaired surrogate included (QString::fromUcs4
// would drop U+FEFF as a byte order mark).
QString characterAt(const QString& text, qsizetype index, qsizetype& units)
{
    units = text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate() ? 2 : 1;
    return text.mid(index, units);
}

// The table covers bytes 0x80 to 0xFF in order, so a character found at position 5 becomes byte
// 0x85. Below 0x80, code and byte are equal.
std::optional<char> encodeSingleByte(const char16_t* upperHalf, QChar character)
{
    if (character.unicode() < 0x80)
        return static_cast<char>(character.unicode());
    const char16_t* end = upperHalf + 128;
    const char16_t* found = std::find(upperHalf, end, character.unicode());
    // U+FFFF in the text would match an undefined slot of the table and be written as that byte,
    // so it is refused explicitly.
    if (character.unicode() == Undefined || found == end)
        return std::nullopt;
    return static_cast<char>(0x80 + (found - upperHalf));
}

} // namespace

TCharacterSet::TCharacterSet(int id)
{
    if (id == None || id == Octets)
        FKind = TKind::CodePage;
    else if (id == Utf8 || id == UnicodeFss)
        FKind = TKind::Utf8;
    FBasicPlaneOnly = id == UnicodeFss;
    for (const TNamedSet& named : OtherSets)
        if (named.id == id)
            FName = QString::fromLatin1(named.name);
    // A match here sets kind and name together. The table itself is not copied: FUpperHalf points
    // into it.
    for (const TSingleByteCharacterSet& set : SingleByteCharacterSetList)
        if (set.id == id) {
            FKind = TKind::SingleByte;
            FName = QString::fromLatin1(set.name);
            FUpperHalf = set.upperHalf->data();
        }
    // An id found in neither list goes by its number, so the refusal can still tell which set it
    // was.
    if (FName.isEmpty())
        FName = QStringLiteral("%1").arg(id);
}

void TCharacterSet::refuseUnconvertible() const
{
    throw EIBError(QStringLiteral("Il set di caratteri %1 della colonna non è tra quelli che Corvella sa convertire: "
                                  "i suoi testi non vengono né letti né scritti.")
                       .arg(FName));
}

QString TCharacterSet::decode(const QByteArray& bytes) const
{
    switch (FKind) {
    case TKind::CodePage:
        return CodePage::decode(bytes);
    case TKind::Utf8:
        // An invalid sequence reads as U+FFFD; a leading U+FEFF is text the column holds,
        // not a mark to drop, so a text that begins with one is written back with it.
        return QStringDecoder(QStringDecoder::Utf8,
                              QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
            .decode(bytes);
    case TKind::SingleByte: {
        QString text(bytes.size(), Qt::Uninitialized);
        QChar* out = text.data();
        for (const char byte : bytes) {
            // char may be signed: without the cast, byte 0xE9 could be negative, pass as below
            // 0x80 and miss its table entry, 0x69.
            const auto code = static_cast<unsigned char>(byte);
            const char16_t character = code < 0x80 ? char16_t(code) : FUpperHalf[code - 0x80];
            *out++ = QChar(character == Undefined ? char16_t(QChar::ReplacementCharacter) : character);
        }
        return text;
    }
    case TKind::Unconvertible:
        break;
    }
    // Only an unconvertible set gets here; the call throws, and the return merely completes the
    // function.
    refuseUnconvertible();
    return {};
}

QString TCharacterSet::unrepresentableCharacters(const QString& text) const
{
    switch (FKind) {
    case TKind::CodePage:
        return CodePage::unrepresentableCharacters(text);
    case TKind::Unconvertible:
        // Thrown before the text is looked at, so even an empty text is refused.
        refuseUnconvertible();
        break;
    case TKind::Utf8:
    case TKind::SingleByte:
        break;
    }
    QString refused;
    for (qsizetype index = 0, units = 1; index < text.size(); index += units) {
        const QString character = characterAt(text, index, units);
        // An unpaired surrogate is never held. A pair such as U+1F600 takes four bytes in UTF-8,
        // so UTF8 holds it and UNICODE_FSS does not; a single-byte set holds no pair.
        const bool held = FKind == TKind::Utf8 ? !character[0].isSurrogate() || (units == 2 && !FBasicPlaneOnly)
                                               : units == 1 && encodeSingleByte(FUpperHalf, character[0]).has_value();
        if (!held && !refused.contains(character))
            refused += character;
    }
    return refused;
}

QByteArray TCharacterSet::encode(const QString& text) const
{
    if (FKind == TKind::CodePage)
        return CodePage::encode(text);
    // For an unconvertible set this call itself throws, so the code below sees only the UTF-8 and
    // single-byte kinds.
    if (const QString refused = unrepresentableCharacters(text); !refused.isEmpty())
        throw EIBError(QStringLiteral("Il testo contiene caratteri non rappresentabili nel set di caratteri %1: %2")
                           .arg(FName, describeRefusedCharacters(text, refused)));
    if (FKind == TKind::Utf8)
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    // Each optional has a value here, because the check above found every character to be a single
    // unit present in the set.
    for (const QChar character : text)
        bytes += *encodeSingleByte(FUpperHalf, character);
    return bytes;
}

} // namespace ibx
