#pragma once

#include "dialog/ProcessArguments.h"

#include <QByteArray>

#include <array>

// An argument vector as the process would receive it: the program name and, when
// given, one first argument.
class ProgramArguments {
public:
    explicit ProgramArguments(const QString& first)
        : FProgram("Corvella"), FFirst(first.toLocal8Bit()), FArgv{FProgram.data(), FFirst.data(), nullptr},
          FArguments(first.isNull() ? 1 : 2, FArgv.data())
    {
    }

    TProcessArguments& arguments() { return FArguments; }
    QByteArray first() const { return QByteArray(FFirst.constData()); }

private:
    QByteArray FProgram;
    QByteArray FFirst;
    std::array<char*, 3> FArgv;
    TProcessArguments FArguments;
};
