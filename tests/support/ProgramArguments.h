#pragma once

#include "commandline/ProcessArguments.h"

#include <QByteArray>
#include <QString>

#include <array>

// An argument vector as the process would receive it: the program name and, when
// given, one first argument.
class ProgramArguments {
public:
    // A null text gives no argument at all.
    explicit ProgramArguments(const QString& first) : ProgramArguments(first.toLocal8Bit(), first.isNull() ? 1 : 2) {}
    // The first argument's bytes exactly, whatever they are.
    explicit ProgramArguments(const QByteArray& first) : ProgramArguments(first, 2) {}

    TProcessArguments& arguments() { return FArguments; }
    QByteArray first() const { return QByteArray(FFirst.constData()); }

private:
    ProgramArguments(const QByteArray& first, int argc)
        : FProgram("Corvella"), FFirst(first), FArgv{FProgram.data(), FFirst.data(), nullptr},
          FArguments(argc, FArgv.data())
    {
    }

    QByteArray FProgram;
    QByteArray FFirst;
    std::array<char*, 3> FArgv;
    TProcessArguments FArguments;
};
