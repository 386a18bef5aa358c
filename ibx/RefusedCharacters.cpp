/*
 * Goes through the full text character by character and names each refused one where it first
 * occurs. Refused characters that show gather in one run, even with accepted ones between them;
 * the run is closed when a code point must be named or the text ends.
 */
#include "RefusedCharacters.h"

#include <QStringList>

#include <utility>

namespace ibx {
namespace {

// One character at a time: a surrogate pair, or a single unit (an unpaired surrogate too).
QStringList charactersOf(const QString& text)
{
    QStringList characters;
    for (qsizetype index = 0; index < text.size();) {
        const qsizetype units =
            text[index].isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate() ? 2 : 1;
        characters << text.mid(index, units);
        index += units;
    }
    return characters;
}

// Takes one element of charactersOf, so two units are a valid pair.
char32_t codePointOf(const QString& character)
{
    return character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode();
}

bool showsAsItself(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        return true;
    }
}

} // namespace

QString describeRefusedCharacters(const QString& text, const QString& refused)
{
    QStringList pending = charactersOf(refused);
    QStringList parts;
    QString shown; // the refused characters that show, since the last one named
    qsizetype position = 0;
    for (const QString& character : charactersOf(text)) {
        ++position;
        // Removal makes later repeats pass as accepted; the position has already counted them.
        if (!pending.removeOne(character))
            continue;
        const char32_t codePoint = codePointOf(character);
        if (showsAsItself(codePoint)) {
            shown += character;
            continue;
        }
        // Closing the run first keeps the parts in order of appearance.
        if (!shown.isEmpty())
            parts << std::exchange(shown, QString());
        // A tab second in the text gives U+0009 alla posizione 2.
        parts << QStringLiteral("U+%1 alla posizione %2")
                     .arg(QString::number(codePoint, 16).toUpper().rightJustified(4, u'0'))
                     .arg(position);
    }
    // No code point followed the last run to close it.
    if (!shown.isEmpty())
        parts << shown;
    return parts.join(QStringLiteral(", "));
}

} // namespace ibx
