#pragma once

#include "ArgumentTokens.h"

#include <QList>

#ifdef _WIN32
#include "WindowsRawCommandLine.h"
#endif

// The process's own arguments, of which only the first is read. Its tokens carry
// their places in the argument's memory, so that a value the parser read can be
// overwritten there by position, whatever its bytes are.
//
// This is where the platforms differ. On Linux the argument is argv[1], bytes in the
// locale's encoding. On Windows it is cut out of the command line the process keeps
// as one UTF-16 string (GetCommandLineW) by the host's rule, not the C runtime's, so
// argc and argv are not read there; no code page is involved.
class TProcessArguments {
public:
    TProcessArguments(int argc, char** argv);

    // The tokens of the first argument; none when there is no argument or it is empty.
    QList<TArgumentToken> firstTokens() const;

    // Overwrites that part of the first argument in the process's own memory, so that
    // other local users no longer read it in the process list. The rest of the
    // argument stays as the host passed it.
    void conceal(const TArgumentSpan& span);

private:
#ifdef _WIN32
    TRawCommandLine<wchar_t> FCommandLine;
#else
    int FArgc;
    char** FArgv;
#endif
};
