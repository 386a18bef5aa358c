#include "TIBTransaction.h"

#include "ClientApi.h"
#include "TIBDatabase.h"

namespace ibx {

TIBTransaction::~TIBTransaction()
{
    if (!inTransaction())
        return;
    ISC_STATUS_ARRAY status;
    FDatabase.api().rollback_transaction(status, &FHandle);
}

void TIBTransaction::start()
{
    ISC_STATUS_ARRAY status;
    FDatabase.api().start_transaction(status, &FHandle, 1, FDatabase.handle(), 0, nullptr);
    CheckStatus(FDatabase.api(), status);
}

void TIBTransaction::commit()
{
    ISC_STATUS_ARRAY status;
    FDatabase.api().commit_transaction(status, &FHandle);
    CheckStatus(FDatabase.api(), status);
}

} // namespace ibx
