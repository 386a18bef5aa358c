#pragma once

#include "ClientLibrary.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace ibx {

// How a call in progress on an attachment is stopped from another thread.
enum class TCancelKind {
    Raise, // the server fails the running statement; the attachment stays usable
    Abort, // the client drops the connection at once, for a server that no longer answers
};

// One attachment to a database. Configured with a database name ("server:alias"),
// a user name and a password; it never prompts for a login. Every transaction and
// query made on it must die before it does.
class TIBDatabase {
public:
    // The client library is the first of the file names that loads; none given, the
    // platform's own (ClientLibrary::defaultFileNames).
    explicit TIBDatabase(QStringList libraryFileNames = {});
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;
    // Detaches when still connected, ignoring a failure: close() is the path that reports.
    // The password is overwritten in memory.
    ~TIBDatabase();

    void setDatabaseName(const QString& name) { FDatabaseName = name; }
    void setUserName(const QString& name) { FUserName = name; }
    // Held, in this object alone, for as long as it lives: an attach again after a lost
    // link (sameLogin) uses it too. The caller keeps no copy of its own.
    void setPassword(const QString& password) { FPassword = password; }

    // Loads the client library on first use and attaches with exactly the user name
    // and the password given.
    void open();
    void close();
    // After the link to the server was lost: lets the lost attachment go, ignoring a
    // failure (the server has ended it, or ends it once it notices the closed socket).
    void release() noexcept;
    // A new object for the same database, user name and password on the same client
    // library, not attached: an attach again that may run on a thread of its own, so
    // that nobody has to wait for it once it is given up.
    std::unique_ptr<TIBDatabase> sameLogin() const;
    // Takes over the attachment of `other`, made by sameLogin() and attached, leaving
    // it not connected. This one must not be connected.
    void adopt(TIBDatabase& other);
    bool connected() const { return FHandle != 0; }

    // The one call that may come from another thread, while this attachment's own
    // thread waits in the client library, the detach included; does nothing when not
    // connected, or when the client cannot (canCancel). The interrupted call then
    // fails with the client's message.
    void cancelOperation(TCancelKind kind);
    // Whether cancelOperation reaches the client: connected, with a client that has
    // fb_cancel_operation (those before Firebird 2.5 lack it). From any thread.
    bool canCancel() const;
    // When the client call in progress on this attachment began, as another thread
    // sees it: nullopt when none runs or when not connected.
    std::optional<std::chrono::steady_clock::time_point> callInProgressSince() const;

    // The dialect statements are prepared in: 3, or the database's own when lower.
    unsigned short sqlDialect() const { return FSqlDialect; }

    const ClientApi& api() const { return FLibrary->api(); }
    ApiHandle* handle() { return &FHandle; }

private:
    QByteArray parameterBlock() const;
    unsigned short readDatabaseDialect();

    QStringList FLibraryFileNames;
    std::shared_ptr<const ClientLibrary> FLibrary;
    QString FDatabaseName;
    QString FUserName;
    QString FPassword;
    ApiHandle FHandle = 0;
    // FHandle as another thread may read it: published once the library is loaded.
    std::atomic<ApiHandle> FCancelHandle = 0;
    unsigned short FSqlDialect = 3;
};

} // namespace ibx
