#include "TIBTransaction.h"

#include "ClientApi.h"
#include "TIBDatabase.h"
#include "TIBQuery.h"

#include <algorithm>

namespace ibx {
namespace {

// The first, and one more for a refusal that came from the moment (a cancel arriving
// as the rollback ran).
constexpr int RollbackAttempts = 2;

} // namespace

TIBTransaction::~TIBTransaction()
{
    rollbackIgnoringFailure();
}

void TIBTransaction::start()
{
    call(FDatabase.api(), &ClientApi::start_transaction, &FHandle, short{1}, FDatabase.handle(), 0, nullptr);
}

void TIBTransaction::commit()
{
    giveUpCursors();
    call(FDatabase.api(), &ClientApi::commit_transaction, &FHandle);
}

void TIBTransaction::cursorClosed(TIBQuery& query) noexcept
{
    std::erase(FOpenCursors, &query);
}

// The transaction's end closes the cursors on the server in any case; each query is
// told, and a failure to close one dropped.
void TIBTransaction::giveUpCursors() noexcept
{
    while (!FOpenCursors.empty())
        FOpenCursors.back()->giveUpCursor(); // deregisters it
}

void TIBTransaction::rollbackIgnoringFailure() noexcept
{
    if (!inTransaction())
        return;
    giveUpCursors();
    // A transaction forgotten while the connection is up would keep its locks until
    // the detach: a refused rollback is tried again, and should that fail too, the
    // connection is dropped, which ends the transaction on the server (a client
    // without fb_cancel_operation cannot drop it: the locks then last until the detach).
    for (int attempt = 0; attempt < RollbackAttempts; ++attempt) {
        ISC_STATUS_ARRAY status;
        callReportingStatus(FDatabase.api(), status, &ClientApi::rollback_transaction, &FHandle);
        if (!failed(status)) {
            FHandle = 0;
            return;
        }
    }
    FDatabase.cancelOperation(TCancelKind::Abort);
    FHandle = 0;
}

} // namespace ibx
