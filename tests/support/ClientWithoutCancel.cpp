// A client library as those before Firebird 2.5 are: every function the program
// calls but fb_cancel_operation. Each forwards to the real client, which this module
// opens by its path and does not depend on, so that a look-up through this module
// cannot find fb_cancel_operation there. Named libfbclient.so.2 in a folder of its
// own, it stands in for the client of a program started with that folder in
// LD_LIBRARY_PATH.

#include <ibase.h>

#include <cstdarg>
#include <dlfcn.h>

#ifndef CORVELLA_REAL_FBCLIENT
#error "CORVELLA_REAL_FBCLIENT (the real client library's path) must be defined"
#endif

namespace {

// Looks up one function of the real client by name and returns it typed as Function, which is a
// plain function type such as the one decltype gives for an ibase.h declaration. The cast is
// unchecked, so name and Function must belong to the same function.
template <typename Function>
Function* realFunction(const char* name)
{
    // A static in a template exists once per Function type, so the path is opened once for each
    // distinct signature; repeated opens of one library give the same handle. It is never closed,
    // which keeps the returned pointers valid until the process ends. RTLD_LOCAL keeps the real
    // client's symbols, fb_cancel_operation included, out of the global look-up scope.
    static void* const library = dlopen(CORVELLA_REAL_FBCLIENT, RTLD_NOW | RTLD_LOCAL);
    // Searching from this handle, not from the default scope, finds the real client's function
    // rather than the wrapper of the same name here, which would call itself without end.
    return reinterpret_cast<Function*>(dlsym(library, name));
}

} // namespace

// Declares `real` inside a wrapper, resolved on its first call and kept for later ones.
// REAL(isc_close_blob) takes both the type and the text "isc_close_blob" from the one name.
#define REAL(name) static auto* const real = realFunction<decltype(name)>(#name)

extern "C" {

// The real client writes the handle straight into the caller's variable. Nothing is stored here,
// so the later calls that receive that handle must reach the same real library.
ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* status, short nameLength, const ISC_SCHAR* name,
                                          isc_db_handle* database, short blockLength, const ISC_SCHAR* block)
{
    REAL(isc_attach_database);
    return real(status, nameLength, name, database, blockLength, block);
}

ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* status, isc_db_handle* database)
{
    REAL(isc_detach_database);
    return real(status, database);
}

ISC_STATUS ISC_EXPORT isc_database_info(ISC_STATUS* status, isc_db_handle* database, short itemsLength,
                                        const ISC_SCHAR* items, short bufferLength, ISC_SCHAR* buffer)
{
    REAL(isc_database_info);
    return real(status, database, itemsLength, items, bufferLength, buffer);
}

// The program starts every transaction on its one attachment: the form with one
// database, its handle, the parameter block's length and the block.
ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* status, isc_tr_handle* transaction, short count, ...)
{
    // The variable arguments cannot be handed on as a va_list, because the real function takes
    // "..." too. They are read out one by one and passed again.
    REAL(isc_start_transaction);
    va_list arguments;
    va_start(arguments, count);
    isc_db_handle* const database = va_arg(arguments, isc_db_handle*);
    // A length passed as short arrives promoted to int, so int is the type to read. The three
    // reads must keep the caller's order: handle, length, block.
    const int blockLength = va_arg(arguments, int);
    const ISC_SCHAR* const block = va_arg(arguments, const ISC_SCHAR*);
    va_end(arguments);
    return real(status, transaction, count, database, blockLength, block);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* transaction)
{
    REAL(isc_commit_transaction);
    return real(status, transaction);
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* transaction)
{
    // Commit and rollback share a signature, so the compiler would accept either name here; a
    // wrong one would silently end transactions the other way.
    REAL(isc_rollback_transaction);
    return real(status, transaction);
}

ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* database,
                                                  isc_stmt_handle* statement)
{
    REAL(isc_dsql_allocate_statement);
    return real(status, database, statement);
}

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* transaction, isc_stmt_handle* statement,
                                       unsigned short length, const ISC_SCHAR* text, unsigned short dialect,
                                       XSQLDA* columns)
{
    REAL(isc_dsql_prepare);
    return real(status, transaction, statement, length, text, dialect, columns);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short version,
                                        XSQLDA* columns)
{
    REAL(isc_dsql_describe);
    return real(status, statement, version, columns);
}

ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short version,
                                             XSQLDA* parameters)
{
    REAL(isc_dsql_describe_bind);
    return real(status, statement, version, parameters);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* transaction, isc_stmt_handle* statement,
                                       unsigned short version, const XSQLDA* parameters)
{
    REAL(isc_dsql_execute);
    return real(status, transaction, statement, version, parameters);
}

ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short version,
                                     const XSQLDA* columns)
{
    // The result is more than success or failure: 100 marks the end of the rows, so it goes back
    // unaltered.
    REAL(isc_dsql_fetch);
    return real(status, statement, version, columns);
}

ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short option)
{
    REAL(isc_dsql_free_statement);
    return real(status, statement, option);
}

ISC_STATUS ISC_EXPORT isc_create_blob2(ISC_STATUS* status, isc_db_handle* database, isc_tr_handle* transaction,
                                       isc_blob_handle* blob, ISC_QUAD* id, short blockLength, const ISC_SCHAR* block)
{
    REAL(isc_create_blob2);
    return real(status, database, transaction, blob, id, blockLength, block);
}

// The block's length and bytes are unsigned here but signed in isc_create_blob2. Each follows its
// ibase.h declaration, which an extern "C" definition cannot contradict.
ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS* status, isc_db_handle* database, isc_tr_handle* transaction,
                                     isc_blob_handle* blob, ISC_QUAD* id, ISC_USHORT blockLength,
                                     const ISC_UCHAR* block)
{
    REAL(isc_open_blob2);
    return real(status, database, transaction, blob, id, blockLength, block);
}

ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS* status, isc_blob_handle* blob, unsigned short* length,
                                      unsigned short bufferLength, ISC_SCHAR* buffer)
{
    // `length` is an output, filled by the real client with the bytes read.
    REAL(isc_get_segment);
    return real(status, blob, length, bufferLength, buffer);
}

ISC_STATUS ISC_EXPORT isc_put_segment(ISC_STATUS* status, isc_blob_handle* blob, unsigned short length,
                                      const ISC_SCHAR* buffer)
{
    REAL(isc_put_segment);
    return real(status, blob, length, buffer);
}

ISC_STATUS ISC_EXPORT isc_close_blob(ISC_STATUS* status, isc_blob_handle* blob)
{
    REAL(isc_close_blob);
    return real(status, blob);
}

ISC_STATUS ISC_EXPORT isc_cancel_blob(ISC_STATUS* status, isc_blob_handle* blob)
{
    REAL(isc_cancel_blob);
    return real(status, blob);
}

ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR* buffer, unsigned int length, const ISC_STATUS** status)
{
    // The caller's own `status` pointer is passed on because the real function advances it, one
    // message per call, until it returns 0.
    REAL(fb_interpret);
    return real(buffer, length, status);
}

} // extern "C"
