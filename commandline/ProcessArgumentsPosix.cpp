/*
 * Reads argv[1] afresh on each call, so tokens taken after conceal show the x's in place of the
 * old text. Spans count bytes, which lets conceal apply them straight to the same memory.
 */
#include "ProcessArguments.h"

#include <cstring>
#include <string_view>

// argv as main received it: the argument is overwritten where the kernel shows it.
class TProcessArguments::TMemory {
public:
    int argc;
    char** argv;
};

TProcessArguments::TProcessArguments(int argc, char** argv) : FMemory(std::make_unique<TMemory>(TMemory{argc, argv})) {}

// Defined where TMemory is complete, which unique_ptr needs to delete it.
TProcessArguments::~TProcessArguments() = default;

QList<TArgumentToken> TProcessArguments::firstTokens() const
{
    QList<TArgumentToken> tokens;
    if (FMemory->argc < 2)
        return tokens;
    const std::string_view argument(FMemory->argv[1]);
    // The span keeps the byte count, not the decoded one: in UTF-8 an "è" has length 2.
    for (const TArgumentSpan& span : SplitAtSpaces(argument))
        tokens.append({QString::fromLocal8Bit(argument.substr(static_cast<std::size_t>(span.offset),
                                                              static_cast<std::size_t>(span.length))),
                       span});
    return tokens;
}

void TProcessArguments::conceal(const TArgumentSpan& span)
{
    if (FMemory->argc < 2 || span.offset < 0 || span.length <= 0)
        return;
    char* argument = FMemory->argv[1];
    const auto size = static_cast<qsizetype>(std::strlen(argument));
    if (span.offset + span.length > size)
        return;
    std::memset(argument + span.offset, 'x', static_cast<std::size_t>(span.length));
}
