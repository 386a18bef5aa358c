#pragma once

#include "TIBTransaction.h"

namespace ibx {

// One transaction from its start to the end of a scope: started by the constructor,
// committed by commit(), and rolled back by the destructor when a failure leaves the
// scope first (TIBTransaction::rollbackIgnoringFailure), the failure going on
// unchanged. The transaction object must outlive the scope.
class TIBTransactionScope {
public:
    explicit TIBTransactionScope(TIBTransaction& transaction) : FTransaction(transaction) { FTransaction.start(); }
    TIBTransactionScope(const TIBTransactionScope&) = delete;
    TIBTransactionScope& operator=(const TIBTransactionScope&) = delete;
    ~TIBTransactionScope() { FTransaction.rollbackIgnoringFailure(); }

    void commit() { FTransaction.commit(); }

private:
    TIBTransaction& FTransaction;
};

} // namespace ibx
