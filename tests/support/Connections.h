#pragma once

#include "FirebirdServer.h"

#include "ibx/TIBDatabase.h"

#include <QTcpServer>

#include <memory>
#include <stdexcept>

// An open attachment to a database of the private server.
inline std::unique_ptr<ibx::TIBDatabase> Connect(const FirebirdServer& server, const QString& databasePath,
                                                 const QString& user = QStringLiteral("SYSDBA"),
                                                 const QString& password = {})
{
    auto database = std::make_unique<ibx::TIBDatabase>();
    database->setDatabaseName(server.server() + u':' + databasePath);
    database->params() << QStringLiteral("user_name=") + user
                       << QStringLiteral("password=") + (password.isEmpty() ? server.password() : password);
    database->open();
    return database;
}

// "127.0.0.1/<port>" of a loopback port that nothing listens on: taken from the
// system as free, then closed again at once.
inline QString ClosedLoopbackServer()
{
    QTcpServer placeholder;
    if (!placeholder.listen(QHostAddress::LocalHost))
        throw std::runtime_error("no free loopback port");
    return QStringLiteral("127.0.0.1/%1").arg(placeholder.serverPort());
}
