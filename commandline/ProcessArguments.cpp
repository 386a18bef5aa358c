/*
 * Reads the tokens of the process's first argument and overwrites parts of it in place, by one of
 * two implementations that _WIN32 selects. With it, both calls pass to an object built on the
 * GetCommandLineW string; otherwise they work on argv[1] itself. Spans for conceal count from the
 * argument's start, as those of firstTokens do.
 */
#include "ProcessArguments.h"

#ifdef _WIN32

#include <windows.h>

TProcessArguments::TProcessArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
    : FCommandLine(GetCommandLineW())
{
}

QList<TArgumentToken> TProcessArguments::firstTokens() const
{
    return FCommandLine.firstTokens();
}

void TProcessArguments::conceal(const TArgumentSpan& span)
{
    FCommandLine.conceal(span);
}

#else

#include <cstring>
#include <string_view>

TProcessArguments::TProcessArguments(int argc, char** argv) : FArgc(argc), FArgv(argv) {}

QList<TArgumentToken> TProcessArguments::firstTokens() const
{
    QList<TArgumentToken> tokens;
    if (FArgc < 2)
        return tokens;
    const std::string_view argument(FArgv[1]);
    for (const TArgumentSpan& span : SplitAtSpaces(argument))
        tokens.append({QString::fromLocal8Bit(argument.substr(static_cast<std::size_t>(span.offset),
                                                              static_cast<std::size_t>(span.length))),
                       span});
    return tokens;
}

void TProcessArguments::conceal(const TArgumentSpan& span)
{
    if (FArgc < 2 || span.offset < 0 || span.length <= 0)
        return;
    const auto size = static_cast<qsizetype>(std::strlen(FArgv[1]));
    if (span.offset + span.length > size)
        return;
    // An 'x' never ends the string, so its length and the other spans stay valid.
    std::memset(FArgv[1] + span.offset, 'x', static_cast<std::size_t>(span.length));
}

#endif
