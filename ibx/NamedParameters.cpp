/*
 * Copies the statement in one pass from left to right, moving quoted text and comments across
 * whole and swapping each colon followed by a name for a question mark. A name used twice is
 * listed twice, so each mark made here has its own entry.
 */
#include "NamedParameters.h"

namespace ibx {
namespace {

bool isNameCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == u'_' || character == u'$';
}

// The index just past a literal or comment that starts at `start`, or `start` when
// none starts there.
qsizetype skipQuotedOrComment(const QString& text, qsizetype start)
{
    const QChar first = text[start];
    const QChar second = start + 1 < text.size() ? text[start + 1] : QChar();
    // Left unclosed, a literal or comment runs to the end of the text.
    if (first == u'\'' || first == u'"') {
        const qsizetype close = text.indexOf(first, start + 1);
        return close < 0 ? text.size() : close + 1; // a doubled quote reads as two literals
    }
    if (first == u'-' && second == u'-') {
        const qsizetype end = text.indexOf(u'\n', start);
        return end < 0 ? text.size() : end + 1;
    }
    if (first == u'/' && second == u'*') {
        const qsizetype end = text.indexOf(QStringLiteral("*/"), start + 2);
        return end < 0 ? text.size() : end + 2;
    }
    return start;
}

} // namespace

TPositionalStatement replaceNamedParameters(const QString& statement)
{
    TPositionalStatement result;
    result.text.reserve(statement.size());
    qsizetype index = 0;
    while (index < statement.size()) {
        const qsizetype skipped = skipQuotedOrComment(statement, index);
        if (skipped != index) {
            result.text += QStringView(statement).sliced(index, skipped - index);
            index = skipped;
            continue;
        }
        // Stays at index + 1 for a lone colon, which is then copied unchanged.
        qsizetype nameEnd = index + 1;
        if (statement[index] == u':') {
            while (nameEnd < statement.size() && isNameCharacter(statement[nameEnd]))
                ++nameEnd;
        }
        if (nameEnd > index + 1) {
            // For :id at index 0, nameEnd is 3 and ID is listed.
            result.parameterNames << statement.sliced(index + 1, nameEnd - index - 1).toUpper();
            result.text += u'?';
        } else {
            result.text += statement[index];
        }
        index = nameEnd;
    }
    return result;
}

} // namespace ibx
