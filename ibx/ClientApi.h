#pragma once

// The client library's C functions, each typed from its declaration in ibase.h so
// that a signature cannot drift, and the one way the client layer calls them.
// Private to the client layer: only its .cpp files include this header.

#include <ibase.h>

#include "ApiHandle.h"
#include "CallClock.h"
#include "EIBError.h"
#include "InterruptRequest.h"

#include <type_traits>
#include <utility>

static_assert(std::is_same_v<isc_db_handle, ibx::ApiHandle>, "handle type of ibase.h changed");

namespace ibx {

struct ClientApi {
    decltype(&isc_attach_database) attach_database;
    decltype(&isc_detach_database) detach_database;
    decltype(&isc_database_info) database_info;
    decltype(&isc_start_transaction) start_transaction;
    decltype(&isc_commit_transaction) commit_transaction;
    decltype(&isc_rollback_transaction) rollback_transaction;
    decltype(&isc_dsql_allocate_statement) dsql_allocate_statement;
    decltype(&isc_dsql_prepare) dsql_prepare;
    decltype(&isc_dsql_describe) dsql_describe;
    decltype(&isc_dsql_describe_bind) dsql_describe_bind;
    decltype(&isc_dsql_execute) dsql_execute;
    decltype(&isc_dsql_fetch) dsql_fetch;
    decltype(&isc_dsql_free_statement) dsql_free_statement;
    decltype(&isc_create_blob2) create_blob2;
    decltype(&isc_open_blob2) open_blob2;
    decltype(&isc_get_segment) get_segment;
    decltype(&isc_put_segment) put_segment;
    decltype(&isc_close_blob) close_blob;
    decltype(&isc_cancel_blob) cancel_blob;
    decltype(&fb_interpret) interpret;
    // nullptr with a client before Firebird 2.5, which lacks it (TIBDatabase::canCancel).
    decltype(&fb_cancel_operation) cancel_operation;
};

// The client's functions as one attachment calls them: each call timed by the
// attachment's clock, and refused while its interrupt request stands
// (TIBDatabase::api). fb_cancel_operation, made from another thread, goes around it.
struct TAttachmentApi {
    const ClientApi& functions;
    TCallClock& calls;
    const TInterruptRequest& interrupt;
};

// Whether a status vector reports a failure, or reports `code` in particular.
inline bool failed(const ISC_STATUS* status)
{
    return status[0] == 1 && status[1] != 0;
}
inline bool reports(const ISC_STATUS* status, ISC_STATUS code)
{
    return status[0] == 1 && status[1] == code;
}

// Turns a failed status vector into EIBError carrying every interpreted line
// (ClientApi.cpp).
void checkStatus(const ClientApi& api, const ISC_STATUS* status);

// What a call refused by the interrupt request throws, before reaching the client.
[[noreturn]] void throwInterrupted();

// The same call timed, with the status vector left to the caller: for the calls whose
// status also reports how they went (isc_get_segment: a partial segment, the end, and
// the rollback, which ends an interrupted transaction and so is never refused).
template <typename Function, typename... Arguments>
void callReportingStatus(const TAttachmentApi& api, ISC_STATUS* status, Function ClientApi::*function,
                         Arguments&&... arguments)
{
    const TCallClock::TCall timed(api.calls);
    (api.functions.*function)(status, std::forward<Arguments>(arguments)...);
}

// Calls one function of the library with a status vector of its own and throws
// EIBError when it reports a failure; while the attachment's interrupt request stands,
// throws EIBError interrupted() instead of calling. Returns the function's own result,
// which isc_dsql_fetch sets to 100 at the end of the rows.
template <typename Function, typename... Arguments>
ISC_STATUS call(const TAttachmentApi& api, Function ClientApi::*function, Arguments&&... arguments)
{
    if (api.interrupt.stands())
        throwInterrupted();
    ISC_STATUS_ARRAY status;
    ISC_STATUS result = 0;
    {
        const TCallClock::TCall timed(api.calls);
        result = (api.functions.*function)(status, std::forward<Arguments>(arguments)...);
    }
    checkStatus(api.functions, status);
    return result;
}

// The same call for cleanup paths (destructors, a rollback after a failure): a
// failure is dropped, since the one that matters is already on its way or there
// is nobody left to tell.
template <typename Function, typename... Arguments>
void callIgnoringFailure(const TAttachmentApi& api, Function ClientApi::*function, Arguments&&... arguments) noexcept
{
    ISC_STATUS_ARRAY status;
    const TCallClock::TCall timed(api.calls);
    (api.functions.*function)(status, std::forward<Arguments>(arguments)...);
}

} // namespace ibx
