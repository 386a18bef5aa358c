#pragma once

#include <QString>

// The process's own argument vector, of which only the first argument is read.
class TProcessArguments {
public:
    TProcessArguments(int argc, char** argv) : FArgc(argc), FArgv(argv) {}

    // The first argument, or the empty text when there is none.
    QString first() const;

    // Overwrites the value that follows the last occurrence of the keyword in the
    // first argument's own memory, so that other local users no longer read it in
    // the process list. The rest of the argument stays as the host passed it.
    void concealValueOf(const char* keyword, const QString& value);

private:
    int FArgc;
    char** FArgv;
};
