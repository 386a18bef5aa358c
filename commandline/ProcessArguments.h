#pragma once

#include "ArgumentTokens.h"

#include <QList>

#include <memory>

// The process's own arguments, of which only the first is read. Its tokens carry
// their places in the argument's memory, so that a value the parser read can be
// overwritten there by position, whatever its bytes are.
//
// This is where the platforms differ, each in a source file of its own. On Linux
// (ProcessArgumentsPosix.cpp) the argument is argv[1], bytes in the locale's encoding.
// On Windows (ProcessArgumentsWindows.cpp) it is cut out of the command line the
// process keeps as one UTF-16 string (GetCommandLineW) by the host's rule, not the C
// runtime's, so argc and argv are not read there; no code page is involved.
class TProcessArguments {
public:
    TProcessArguments(int argc, char** argv);
    ~TProcessArguments();

    TProcessArguments(const TProcessArguments&) = delete;
    TProcessArguments& operator=(const TProcessArguments&) = delete;

    // The tokens of the first argument; none when there is no argument or it is empty.
    QList<TArgumentToken> firstTokens() const;

    // Overwrites that part of the first argument in the process's own memory, so that
    // other local users no longer read it in the process list. The rest of the
    // argument stays as the host passed it.
    void conceal(const TArgumentSpan& span);

private:
    class TMemory; // where the platform keeps the argument
    std::unique_ptr<TMemory> FMemory;
};
