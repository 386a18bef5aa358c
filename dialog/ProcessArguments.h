#pragma once

#include "ArgumentTokens.h"

#include <QList>

// The process's own argument vector, of which only the first argument is read. Its
// tokens carry their places in the argument's memory, so that a value the parser
// read can be overwritten there by position, whatever its bytes are.
class TProcessArguments {
public:
    TProcessArguments(int argc, char** argv) : FArgc(argc), FArgv(argv) {}

    // The tokens of the first argument; none when there is no argument or it is empty.
    QList<TArgumentToken> firstTokens() const;

    // Overwrites that part of the first argument in the process's own memory, so that
    // other local users no longer read it in the process list. The rest of the
    // argument stays as the host passed it.
    void conceal(const TArgumentSpan& span);

private:
    int FArgc;
    char** FArgv;
};
