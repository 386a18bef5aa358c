#pragma once

#include <QString>
#include <QTcpServer>

#include <stdexcept>

// "127.0.0.1/<port>" of a loopback port that nothing listens on: taken from the
// system as free, then closed again at once.
inline QString ClosedLoopbackServer()
{
    QTcpServer placeholder;
    if (!placeholder.listen(QHostAddress::LocalHost))
        throw std::runtime_error("no free loopback port");
    return QStringLiteral("127.0.0.1/%1").arg(placeholder.serverPort());
}
