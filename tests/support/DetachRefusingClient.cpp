// The real client library with one fault: detaching is refused as the server refuses
// it while a transaction is open, with the client's own message. Loaded in place of
// the client by file name; every other function resolves to the real library, which
// this module depends on. Afterwards it leaves for real, so the server keeps no
// attachment behind.

#include <ibase.h>

#include <dlfcn.h>

namespace {

template <typename Function>
Function* realFunction(const char* name)
{
    static void* const library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    return reinterpret_cast<Function*>(dlsym(library, name));
}

} // namespace

extern "C" ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* status, isc_db_handle* database)
{
    static auto* const detach = realFunction<decltype(isc_detach_database)>("isc_detach_database");
    static auto* const start = realFunction<decltype(isc_start_transaction)>("isc_start_transaction");
    static auto* const rollback = realFunction<decltype(isc_rollback_transaction)>("isc_rollback_transaction");

    ISC_STATUS_ARRAY ignored;
    isc_tr_handle transaction = 0;
    start(ignored, &transaction, 1, database, 0, nullptr);
    const ISC_STATUS refused = detach(status, database);
    rollback(ignored, &transaction);
    detach(ignored, database);
    return refused;
}
