/*
 * Cuts text into tokens at the spans SplitAtSpaces finds, each token keeping its span.
 */
#include "ArgumentTokens.h"

QList<TArgumentToken> TokensOf(const QString& argument)
{
    QList<TArgumentToken> tokens;
    for (const TArgumentSpan& span : SplitAtSpaces(std::u16string_view(QStringView(argument).utf16(), argument.size())))
        tokens.append({argument.mid(span.offset, span.length), span});
    return tokens;
}
