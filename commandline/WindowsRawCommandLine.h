#pragma once

#include "ArgumentTokens.h"
#include "WindowsCommandLineSplitter.h"

#include <QStringView>

// The first argument of a command line that the process keeps as one UTF-16 string
// (on Windows, the buffer GetCommandLineW returns, which is also what other processes
// read), cut out by the host's rule. A part of the argument can be overwritten in
// that very buffer.
template <typename Unit>
class TRawCommandLine {
    static_assert(sizeof(Unit) == sizeof(char16_t), "the command line is UTF-16");

public:
    explicit TRawCommandLine(Unit* line) : FLine(line)
    {
        const QList<TSplitArgument> arguments = SplitCommandLine(QStringView(line));
        if (arguments.size() > 1)
            FFirst = arguments[1];
    }

    // The tokens of the first argument; none when there is no argument or it is empty.
    QList<TArgumentToken> firstTokens() const { return TokensOf(FFirst.text); }

    // Overwrites that part of the first argument, counted in its UTF-16 units, where
    // its characters stand in the line. Quotes between them stay, so the line still
    // splits into the same arguments.
    void conceal(const TArgumentSpan& span)
    {
        if (span.offset < 0 || span.length <= 0 || span.offset + span.length > FFirst.text.size())
            return;
        for (qsizetype index = span.offset; index < span.offset + span.length; ++index)
            FLine[FFirst.positions[index]] = Unit(u'x');
    }

private:
    Unit* FLine;
    TSplitArgument FFirst;
};
