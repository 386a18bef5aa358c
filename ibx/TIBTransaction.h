#pragma once

#include "ClientLibrary.h"

namespace ibx {

class TIBDatabase;

// One transaction on a database, started with no transaction parameters, so the
// server's defaults apply. Can be started again once it has ended, a new
// transaction each time. The database must outlive it.
class TIBTransaction {
public:
    explicit TIBTransaction(TIBDatabase& database) : FDatabase(database) {}
    TIBTransaction(const TIBTransaction&) = delete;
    TIBTransaction& operator=(const TIBTransaction&) = delete;
    // Rolls back when still active, as rollbackIgnoringFailure does.
    ~TIBTransaction();

    void start();
    void commit();
    // Rolls back when active, for the paths a failure takes: a failure of the
    // rollback itself is not reported, the one that led here goes on. The transaction
    // ends in any case: a rollback that keeps failing drops the connection.
    void rollbackIgnoringFailure() noexcept;
    bool inTransaction() const { return FHandle != 0; }

    ApiHandle* handle() { return &FHandle; }

private:
    TIBDatabase& FDatabase;
    ApiHandle FHandle = 0;
};

} // namespace ibx
