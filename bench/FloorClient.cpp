/*
 * Reads and writes settings by direct calls of the InterBase C API. Reading, writing, asking for a
 * plan and running a ready-made statement each open a Transaction, work inside it and commit last.
 * check() turns a failed call into an exception, and unwinding then rolls back what was not
 * committed. The descriptors in Sqlda hold addresses, not copies, so bound variables must outlive
 * the execute or fetch that uses them.
 */
#include "FloorClient.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace floorclient {

const std::string LookupStatement = "SELECT TESTO FROM TABX\r\nWHERE (NOME = ?)\r\nAND (UTENTE IS NULL)\r\n";
const std::string UpdateStatement = "UPDATE TABX SET TESTO = ?\r\nWHERE (NOME = ?)\r\nAND (UTENTE IS NULL)\r\n";
const std::string NextCodeStatement = "SELECT COALESCE(MAX(CODICE), 0) + 1 AS NUOVOCODICE\r\nFROM TABX\r\n";

namespace {

const std::string InsertStatement = "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE)\r\nVALUES (?, ?, ?, NULL)\r\n";

constexpr unsigned short Dialect = 3;

// Throws when the status vector starts with 1 and a nonzero code; 1 followed by 0 is success.
// fb_interpret moves the cursor on by one message a call and returns 0 after the last, so a
// failure with two messages gives a text of two lines.
void check(const ISC_STATUS* status)
{
    if (status[0] != 1 || status[1] == 0)
        return;
    std::string message;
    const ISC_STATUS* cursor = status;
    char line[1024];
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!message.empty())
            message += '\n';
        message += line;
    }
    throw std::runtime_error(message);
}

// Starts with the default transaction parameters, as no parameter block is passed. A successful
// commit() sets the handle to zero, which keeps the destructor from rolling back; a scope left
// before that undoes its work.
class Transaction {
public:
    explicit Transaction(isc_db_handle* database)
    {
        ISC_STATUS_ARRAY status;
        isc_start_transaction(status, &FHandle, 1, database, 0, nullptr);
        check(status);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction()
    {
        ISC_STATUS_ARRAY status;
        if (FHandle)
            isc_rollback_transaction(status, &FHandle);
    }
    void commit()
    {
        ISC_STATUS_ARRAY status;
        isc_commit_transaction(status, &FHandle);
        check(status);
    }
    isc_tr_handle* handle() { return &FHandle; }

private:
    isc_tr_handle FHandle = 0;
};

// Descriptors for a fixed number of variables, all described or bound.
template <short Count>
class Sqlda {
public:
    Sqlda()
    {
        get()->version = SQLDA_VERSION1;
        get()->sqln = Count;
        get()->sqld = Count;
    }
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(FStorage); }
    XSQLVAR& operator[](int index) { return get()->sqlvar[index]; }

private:
    // XSQLDA ends in an array declared with one XSQLVAR, so room for Count of them is reserved as
    // raw bytes; zeroing leaves their pointers null.
    alignas(XSQLDA) char FStorage[XSQLDA_LENGTH(Count)] = {};
};

// Sends the text with its exact byte count, so no terminator is needed. The variable points into
// `text`, which must stay alive and unchanged until the execute. The length is a short: at most
// 32767 bytes.
void bindText(XSQLVAR& variable, const std::string& text)
{
    variable.sqltype = SQL_TEXT;
    variable.sqllen = static_cast<short>(text.size());
    variable.sqldata = const_cast<char*>(text.data());
}

// Serves both ways: execute reads `value` through the pointer, fetch writes into it.
void bindInteger(XSQLVAR& variable, ISC_INT64& value)
{
    variable.sqltype = SQL_INT64;
    variable.sqllen = sizeof value;
    variable.sqlscale = 0;
    variable.sqldata = reinterpret_cast<char*>(&value);
}

// A statement allocated on the attachment and prepared in the transaction; freed
// by drop(), or when it dies after a failure.
class Statement {
public:
    Statement(isc_db_handle* database, Transaction& transaction, const std::string& text, XSQLDA* columns)
    {
        ISC_STATUS_ARRAY status;
        isc_dsql_allocate_statement(status, database, &FHandle);
        check(status);
        isc_dsql_prepare(status, transaction.handle(), &FHandle, static_cast<unsigned short>(text.size()), text.c_str(),
                         Dialect, columns);
        check(status);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement()
    {
        ISC_STATUS_ARRAY status;
        if (FHandle)
            isc_dsql_free_statement(status, &FHandle, DSQL_drop);
    }
    void execute(Transaction& transaction, XSQLDA* parameters)
    {
        ISC_STATUS_ARRAY status;
        isc_dsql_execute(status, transaction.handle(), &FHandle, SQLDA_VERSION1, parameters);
        check(status);
    }
    // False when there is no row.
    bool fetch(XSQLDA* columns)
    {
        ISC_STATUS_ARRAY status;
        const ISC_STATUS result = isc_dsql_fetch(status, &FHandle, SQLDA_VERSION1, columns);
        // 100 is the API's end of rows, not an error, so it is told apart before check().
        if (result == 100)
            return false;
        check(status);
        return true;
    }
    // Unlike the destructor, reports a failure to free. A successful drop zeroes the handle, so
    // the destructor then has nothing left to do.
    void drop()
    {
        ISC_STATUS_ARRAY status;
        isc_dsql_free_statement(status, &FHandle, DSQL_drop);
        check(status);
    }
    isc_stmt_handle* handle() { return &FHandle; }

private:
    isc_stmt_handle FHandle = 0;
};

// Whether the setting has a global row; its text goes into `text` when given.
bool lookUp(isc_db_handle* database, Transaction& transaction, const std::string& settingName, std::string* text)
{
    Sqlda<1> columns;
    Statement lookup(database, transaction, LookupStatement, columns.get());
    // The prepare has put the column's declared byte length in sqllen; a varying text carries a
    // short with its actual length in front. A column of 200 bytes needs 202.
    std::vector<char> buffer(static_cast<std::size_t>(columns[0].sqllen) + sizeof(short));
    short isNull = 0;
    columns[0].sqltype = SQL_VARYING | 1;
    columns[0].sqldata = buffer.data();
    columns[0].sqlind = &isNull;
    Sqlda<1> parameters;
    bindText(parameters[0], settingName);
    lookup.execute(transaction, parameters.get());
    const bool found = lookup.fetch(columns.get());
    // A row whose TESTO is null still counts as found but leaves `text` as it was.
    if (found && text && isNull == 0) {
        short length;
        std::memcpy(&length, buffer.data(), sizeof length);
        text->assign(buffer.data() + sizeof length, static_cast<std::size_t>(length));
    }
    lookup.drop();
    return found;
}

// The highest code plus one, worked out by the server: 42 after 41, and 1 on an empty table, where
// MAX is null and COALESCE gives 0.
ISC_INT64 nextCode(isc_db_handle* database, Transaction& transaction)
{
    Sqlda<1> columns;
    Statement next(database, transaction, NextCodeStatement, columns.get());
    ISC_INT64 code = 1;
    short isNull = 0;
    bindInteger(columns[0], code);
    columns[0].sqltype = SQL_INT64 | 1;
    columns[0].sqlind = &isNull;
    next.execute(transaction, nullptr);
    next.fetch(columns.get());
    next.drop();
    return isNull ? 1 : code;
}

void execute(isc_db_handle* database, Transaction& transaction, const std::string& text, XSQLDA* parameters)
{
    Statement statement(database, transaction, text, nullptr);
    statement.execute(transaction, parameters);
    statement.drop();
}

// A version byte, then for each item its code, one length byte and the value, so a value may have
// at most 255 bytes. A user of 6 bytes and a password of 9 give 1 + 8 + 11 = 20 bytes.
std::string parameterBlock(const std::string& user, const std::string& password)
{
    std::string block(1, static_cast<char>(isc_dpb_version1));
    for (const auto& [item, value] : {std::pair{isc_dpb_user_name, user}, std::pair{isc_dpb_password, password}}) {
        block += static_cast<char>(item);
        block += static_cast<char>(value.size());
        block += value;
    }
    return block;
}

void attach(const std::string& database, const std::string& parameters, isc_db_handle* handle)
{
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, static_cast<short>(database.size()), database.c_str(), handle,
                        static_cast<short>(parameters.size()), parameters.data());
    check(status);
}

} // namespace

Attachment::Attachment(const std::string& database, const std::string& user, const std::string& password)
{
    attach(database, parameterBlock(user, password), &FHandle);
}

Attachment::~Attachment()
{
    ISC_STATUS_ARRAY status;
    if (FHandle)
        isc_detach_database(status, &FHandle);
}

std::string ReadSetting(isc_db_handle* database, const std::string& settingName)
{
    Transaction transaction(database);
    std::string text;
    lookUp(database, transaction, settingName, &text);
    transaction.commit();
    return text;
}

void WriteSetting(isc_db_handle* database, const std::string& settingName, const std::string& text)
{
    Transaction transaction(database);
    if (lookUp(database, transaction, settingName, nullptr)) {
        Sqlda<2> parameters;
        // Parameters go by position, in the order of the question marks: text then name here;
        // code, name and text in the insert.
        bindText(parameters[0], text);
        bindText(parameters[1], settingName);
        execute(database, transaction, UpdateStatement, parameters.get());
    } else {
        ISC_INT64 code = nextCode(database, transaction);
        Sqlda<3> parameters;
        bindInteger(parameters[0], code);
        bindText(parameters[1], settingName);
        bindText(parameters[2], text);
        execute(database, transaction, InsertStatement, parameters.get());
    }
    transaction.commit();
}

void ExecuteImmediate(isc_db_handle* database, const std::string& statement)
{
    Transaction transaction(database);
    ISC_STATUS_ARRAY status;
    isc_dsql_execute_immediate(status, database, transaction.handle(), static_cast<unsigned short>(statement.size()),
                               statement.c_str(), Dialect, nullptr);
    check(status);
    transaction.commit();
}

void SetForcedWrites(const std::string& database, const std::string& user, const std::string& password, bool on)
{
    std::string parameters = parameterBlock(user, password);
    // One more item after the credentials: its code, the length 1 and the value. The attach itself
    // carries the request, so the attachment is closed at once.
    parameters += static_cast<char>(isc_dpb_force_write);
    parameters += static_cast<char>(1);
    parameters += static_cast<char>(on ? 1 : 0);
    isc_db_handle handle = 0;
    attach(database, parameters, &handle);
    ISC_STATUS_ARRAY status;
    isc_detach_database(status, &handle);
    check(status);
}

std::string PlanOf(isc_db_handle* database, const std::string& statement)
{
    Transaction transaction(database);
    // Prepared but never executed: the server has chosen its plan by then.
    Statement prepared(database, transaction, statement, nullptr);
    const char request[] = {isc_info_sql_get_plan};
    char answer[1024] = {};
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, prepared.handle(), sizeof request, request, sizeof answer, answer);
    check(status);
    if (answer[0] != isc_info_sql_get_plan)
        throw std::runtime_error("the server reported no plan for: " + statement);
    // The answer is the item's code, a two-byte length with the low byte first, then the text:
    // length bytes 40 and 0 mean 40 characters from answer[3].
    const auto length = static_cast<std::size_t>(isc_vax_integer(answer + 1, 2));
    std::string plan(answer + 3, length);
    plan.erase(0, plan.find_first_not_of("\r\n "));
    prepared.drop();
    transaction.commit();
    return plan;
}

} // namespace floorclient
