#include "TIBTransaction.h"

#include "ClientApi.h"
#include "TIBDatabase.h"

namespace ibx {

TIBTransaction::~TIBTransaction()
{
    rollbackIgnoringFailure();
}

void TIBTransaction::start()
{
    Call(FDatabase.api(), &ClientApi::start_transaction, &FHandle, short{1}, FDatabase.handle(), 0, nullptr);
}

void TIBTransaction::commit()
{
    Call(FDatabase.api(), &ClientApi::commit_transaction, &FHandle);
}

void TIBTransaction::rollbackIgnoringFailure() noexcept
{
    if (!inTransaction())
        return;
    CallIgnoringFailure(FDatabase.api(), &ClientApi::rollback_transaction, &FHandle);
    FHandle = 0; // a failed rollback leaves nothing this object could still end
}

} // namespace ibx
