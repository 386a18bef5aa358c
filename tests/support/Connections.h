/*
 * Gives a test an already open attachment through the application's own TIBDatabase, owned by the
 * caller.
 */
#pragma once

#include "FirebirdServer.h"

#include "ibx/TIBDatabase.h"

#include <memory>

// An open attachment to a database of the private server.
inline std::unique_ptr<ibx::TIBDatabase> Connect(const FirebirdServer& server, const QString& databasePath,
                                                 const QString& user = QStringLiteral("SYSDBA"),
                                                 const QString& password = {})
{
    auto database = std::make_unique<ibx::TIBDatabase>();
    database->setDatabaseName(server.server() + u':' + databasePath);
    database->setUserName(user);
    // An empty password means the SYSDBA one of this server, so another user's password has to be
    // passed along.
    database->setPassword(password.isEmpty() ? server.password() : password);
    database->open();
    return database;
}
