#pragma once

#include <QList>
#include <QString>

#include <string_view>

// Where a token lies in the argument it was cut from, counted in the argument's own
// code units (the bytes of a process argument, or UTF-16 units), so that the very
// characters the parser read can be found again in the argument's memory.
struct TArgumentSpan {
    qsizetype offset = 0;
    qsizetype length = 0;

    bool operator==(const TArgumentSpan&) const = default;
};

// A token of the first argument: its text and where it lies.
struct TArgumentToken {
    QString text;
    TArgumentSpan span;
};

// The spans of an argument's tokens, split at every space (code 32) and at nothing
// else: two spaces in a row give an empty token between them. An empty argument has
// no tokens. A space is one code unit in every encoding an argument arrives in and is
// never part of another character, so splitting the code units splits the text.
template <typename CodeUnit>
QList<TArgumentSpan> SplitAtSpaces(std::basic_string_view<CodeUnit> argument)
{
    QList<TArgumentSpan> spans;
    if (argument.empty())
        return spans;
    const auto size = static_cast<qsizetype>(argument.size());
    qsizetype start = 0;
    for (qsizetype index = 0; index <= size; ++index) {
        if (index < size && argument[static_cast<std::size_t>(index)] != CodeUnit(' '))
            continue;
        spans.append({start, index - start});
        start = index + 1;
    }
    return spans;
}

// The tokens of an argument held as text; spans count UTF-16 units.
QList<TArgumentToken> TokensOf(const QString& argument);
