#pragma once

#include "ClientLibrary.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ibx {

// One attachment to a database. Configured with a database name ("server:alias")
// and the parameter lines "user_name=..." and "password=..."; it never prompts for a
// login. Every transaction and query made on it must die before it does.
class TIBDatabase {
public:
    explicit TIBDatabase(QString libraryFileName = ClientLibrary::defaultFileName());
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;
    // Detaches when still connected, ignoring a failure: close() is the path that reports.
    ~TIBDatabase();

    void setDatabaseName(const QString& name) { FDatabaseName = name; }
    QString databaseName() const { return FDatabaseName; }
    QStringList& params() { return FParams; }

    // Loads the client library on first use and attaches with exactly the user name
    // and the password of the parameter lines.
    void open();
    void close();
    bool connected() const { return FHandle != 0; }

    // The dialect statements are prepared in: 3, or the database's own when lower.
    unsigned short sqlDialect() const { return FSqlDialect; }

    const ClientApi& api() const { return FLibrary->api(); }
    ApiHandle* handle() { return &FHandle; }

private:
    QByteArray parameterBlock() const;
    unsigned short readDatabaseDialect();

    QString FLibraryFileName;
    std::shared_ptr<const ClientLibrary> FLibrary;
    QString FDatabaseName;
    QStringList FParams;
    ApiHandle FHandle = 0;
    unsigned short FSqlDialect = 3;
};

} // namespace ibx
