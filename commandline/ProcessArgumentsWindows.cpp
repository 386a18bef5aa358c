/*
 * TMemory splits the GetCommandLineW string once at construction, and conceal writes into that
 * buffer through the positions found then.
 */
#include "ProcessArguments.h"

#include "WindowsRawCommandLine.h"

#include <windows.h>

class TProcessArguments::TMemory : public TRawCommandLine<wchar_t> {
public:
    TMemory() : TRawCommandLine<wchar_t>(GetCommandLineW()) {}
};

TProcessArguments::TProcessArguments([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
    : FMemory(std::make_unique<TMemory>())
{
}

TProcessArguments::~TProcessArguments() = default;

QList<TArgumentToken> TProcessArguments::firstTokens() const
{
    // Cut from the text copied at construction, so conceal doesn't change these tokens.
    return FMemory->firstTokens();
}

void TProcessArguments::conceal(const TArgumentSpan& span)
{
    FMemory->conceal(span);
}
