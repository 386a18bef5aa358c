#include "ClientLibrary.h"

#include "ClientApi.h"
#include "EIBError.h"

namespace ibx {

std::shared_ptr<const ClientLibrary> ClientLibrary::load(const QStringList& fileNames)
{
    return std::shared_ptr<const ClientLibrary>(
        new ClientLibrary(fileNames.isEmpty() ? defaultFileNames() : fileNames));
}

ClientLibrary::ClientLibrary(const QStringList& fileNames) : FApi(std::make_unique<ClientApi>())
{
    for (const QString& fileName : fileNames)
        for (const QString& candidate : candidatesFor(fileName)) {
            FLibrary.setFileName(candidate);
            if (FLibrary.load() && resolveRequiredFunctions()) {
                // Clients before Firebird 2.5 lack it: calls then cannot be stopped from outside.
                resolve(FApi->cancel_operation, "fb_cancel_operation");
                return;
            }
            // Nothing of it has run yet, so it can go: an older client that happens to
            // come first on the path does not stay in the process beside the one used.
            FLibrary.unload();
        }
    throw EIBError(QStringLiteral("InterBase library %1 not found in the path. Please install "
                                  "InterBase to use this functionality")
                       .arg(fileNames.value(0)));
}

bool ClientLibrary::resolveRequiredFunctions()
{
    return resolve(FApi->attach_database, "isc_attach_database") &&
           resolve(FApi->detach_database, "isc_detach_database") && resolve(FApi->database_info, "isc_database_info") &&
           resolve(FApi->start_transaction, "isc_start_transaction") &&
           resolve(FApi->commit_transaction, "isc_commit_transaction") &&
           resolve(FApi->rollback_transaction, "isc_rollback_transaction") &&
           resolve(FApi->dsql_allocate_statement, "isc_dsql_allocate_statement") &&
           resolve(FApi->dsql_prepare, "isc_dsql_prepare") && resolve(FApi->dsql_describe, "isc_dsql_describe") &&
           resolve(FApi->dsql_describe_bind, "isc_dsql_describe_bind") &&
           resolve(FApi->dsql_execute, "isc_dsql_execute") && resolve(FApi->dsql_fetch, "isc_dsql_fetch") &&
           resolve(FApi->dsql_free_statement, "isc_dsql_free_statement") &&
           resolve(FApi->create_blob2, "isc_create_blob2") && resolve(FApi->open_blob2, "isc_open_blob2") &&
           resolve(FApi->get_segment, "isc_get_segment") && resolve(FApi->put_segment, "isc_put_segment") &&
           resolve(FApi->close_blob, "isc_close_blob") && resolve(FApi->cancel_blob, "isc_cancel_blob") &&
           resolve(FApi->interpret, "fb_interpret");
}

// The library in use stays loaded until the process ends: unloading a client
// library that keeps threads of its own is not safe.
ClientLibrary::~ClientLibrary() = default;

template <typename Function>
bool ClientLibrary::resolve(Function& function, const char* name)
{
    function = reinterpret_cast<Function>(FLibrary.resolve(name));
    return function != nullptr;
}

} // namespace ibx
