#include "ProcessArguments.h"

#include <QByteArray>

#include <cstring>

QString TProcessArguments::first() const
{
    return FArgc > 1 ? QString::fromLocal8Bit(FArgv[1]) : QString();
}

void TProcessArguments::conceal(const QString& secret)
{
    const QByteArray bytes = secret.toLocal8Bit();
    if (FArgc < 2 || bytes.isEmpty())
        return;
    char* argument = FArgv[1];
    while (char* found = std::strstr(argument, bytes.constData())) {
        std::memset(found, 'x', static_cast<std::size_t>(bytes.size()));
        argument = found + bytes.size();
    }
}
