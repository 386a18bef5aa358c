#pragma once

// The client library's C functions, each typed from its declaration in ibase.h so
// that a signature cannot drift. Private to the client layer: only its .cpp files
// include this header.

#include <ibase.h>

#include "ClientLibrary.h"

#include <type_traits>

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
    decltype(&fb_interpret) interpret;
    decltype(&fb_cancel_operation) cancel_operation;
};

// Turns a failed status vector into EIBError carrying every interpreted line.
void CheckStatus(const ClientApi& api, const ISC_STATUS* status);

} // namespace ibx
