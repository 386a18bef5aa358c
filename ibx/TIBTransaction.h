#pragma once

#include "ApiHandle.h"

#include <vector>

namespace ibx {

class TIBDatabase;
class TIBQuery;

// One transaction on a database, started with no transaction parameters, so the
// server's defaults apply. Can be started again once it has ended, a new
// transaction each time. It knows the queries whose cursor is open in it, and gives
// their cursors up as it ends, so that they can run again in the next one. The
// database must outlive it; TIBTransactionScope holds one over a scope.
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
    // rollback itself, or of giving up a cursor, is not reported, the one that led
    // here goes on. The transaction ends in any case: a rollback that keeps failing
    // drops the connection.
    void rollbackIgnoringFailure() noexcept;
    bool inTransaction() const { return FHandle != 0; }

    ApiHandle* handle() { return &FHandle; }

private:
    friend class TIBQuery; // registers its cursor as it opens it, deregisters as it closes
    void cursorOpened(TIBQuery& query) { FOpenCursors.push_back(&query); }
    void cursorClosed(TIBQuery& query) noexcept;
    void giveUpCursors() noexcept;

    TIBDatabase& FDatabase;
    ApiHandle FHandle = 0;
    std::vector<TIBQuery*> FOpenCursors;
};

} // namespace ibx
