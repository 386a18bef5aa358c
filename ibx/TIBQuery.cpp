/*
 * Runs SQL statements through the client library's dsql calls, with values set by name and rows
 * read by column name. prepare() has the server describe columns and parameters into Descriptors,
 * bindParameters() rewrites the parameter descriptors from the stored values, execute() sends
 * them, and next() fetches a row into the column buffers that the field readers decode.
 * FDescriptors tells whether the statement is prepared: setSQL() resets it, and the next execution
 * prepares again. FCursorOpen changes together with the transaction's list of open cursors, so
 * that either the query or the ending transaction can close the cursor.
 */
#include "TIBQuery.h"

#include "CharacterSet.h"
#include "ClientApi.h"
#include "CodePage.h"
#include "EIBError.h"
#include "NamedParameters.h"
#include "TIBBlob.h"
#include "TIBDatabase.h"
#include "TIBTransaction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ibx {
namespace {

// An XSQLDA with room for `count` variables, in storage it owns.
class Sqlda {
public:
    // A count of 0, as for a statement without parameters, still gets room for one variable, since
    // the XSQLDA structure itself declares one. sqln tells the client how much room there is; sqld
    // is zero with the rest of the storage until a describe call fills it in.
    explicit Sqlda(short count) : FStorage(XSQLDA_LENGTH(std::max<short>(count, 1)))
    {
        get()->version = SQLDA_VERSION1;
        get()->sqln = std::max<short>(count, 1);
    }
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(FStorage.data()); }
    const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(FStorage.data()); }
    XSQLVAR& operator[](int index) { return get()->sqlvar[index]; }
    const XSQLVAR& operator[](int index) const { return get()->sqlvar[index]; }
    short described() const { return get()->sqld; }
    // A describe call reports in sqld how many variables the statement has, even when they do not
    // fit; only the first sqln of them are then filled in.
    bool tooSmall() const { return get()->sqld > get()->sqln; }

private:
    std::vector<char> FStorage;
};

// The lowest bit of sqltype only says whether the variable may be NULL, so it is masked off before
// types are compared. bindParameters() sets it again with | 1, so that the null indicator is
// heeded.
int baseType(const XSQLVAR& variable)
{
    return variable.sqltype & ~1;
}

bool isText(const XSQLVAR& variable)
{
    return baseType(variable) == SQL_TEXT || baseType(variable) == SQL_VARYING;
}

// The two blob sub types that hold a text: text and binary, whose bytes are taken as
// the code page's, as a text column's are.
bool isTextBlob(const XSQLVAR& variable)
{
    return baseType(variable) == SQL_BLOB && (variable.sqlsubtype == isc_blob_text || variable.sqlsubtype == 0);
}

// With the connection's character set NONE the description gives the column's own:
// in sqlsubtype for a text (its low byte; the high one is the collation), in sqlscale
// for a text blob. A binary blob, and whatever is no text, has none: NONE.
TCharacterSet characterSetOf(const XSQLVAR& variable)
{
    if (isText(variable))
        return TCharacterSet(variable.sqlsubtype & 0xFF);
    if (baseType(variable) == SQL_BLOB && variable.sqlsubtype == isc_blob_text)
        return TCharacterSet(variable.sqlscale & 0xFF);
    return TCharacterSet(0);
}

// A fixed-length text (CHAR) comes padded with blanks to its length, and the server
// pads what it stores: the blanks at its end are no part of the text. Bytes 0x20
// are blanks in every character set a text crosses in, single-byte, double-byte
// (0x20 is never a second byte) or UTF-8: trimming them needs no count of characters.
QByteArray withoutPadding(const XSQLVAR& variable, const QByteArray& bytes)
{
    if (baseType(variable) != SQL_TEXT)
        return bytes;
    qsizetype length = bytes.size();
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    return bytes.left(length);
}

bool isExactNumber(const XSQLVAR& variable)
{
    const int type = baseType(variable);
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

bool isFloatingPoint(const XSQLVAR& variable)
{
    const int type = baseType(variable);
    return type == SQL_DOUBLE || type == SQL_FLOAT;
}

// Copies the value out instead of casting the pointer: the buffers are plain bytes, with no
// promise of alignment for the type read.
template <typename Value>
Value readValue(const char* data)
{
    Value value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

// The descriptors hold raw pointers into the data and null vectors, so those must not be resized
// once sqldata and sqlind are set. The object is held by a unique_ptr, and moving that pointer
// leaves the buffers where they are.
struct TIBQuery::Descriptors {
    Sqlda parameters{1};
    Sqlda columns{1};
    // Buffers the descriptors point into; sized once per preparation or execution.
    std::vector<QByteArray> parameterData;
    std::vector<short> parameterNulls;
    std::vector<XSQLVAR> describedParameters;
    std::vector<QByteArray> columnData;
    std::vector<short> columnNulls;
};

TIBQuery::TIBQuery(TIBDatabase& database, TIBTransaction& transaction) : FDatabase(database), FTransaction(transaction)
{
}

// The cursor must be deregistered first, because the transaction keeps a plain pointer to this
// query and would call it as it ends. DSQL_drop frees the statement itself, where DSQL_close ends
// only its cursor; a failure is dropped, since a destructor has nobody to report it to.
TIBQuery::~TIBQuery()
{
    forgetCursor(); // the drop below closes it
    if (FHandle)
        callIgnoringFailure(FDatabase.api(), &ClientApi::dsql_free_statement, &FHandle,
                            static_cast<unsigned short>(DSQL_drop));
}

// Closes the cursor before anything else changes, while the handle still stands for the old
// statement. The handle itself is kept: resetting FDescriptors is what makes the next execution
// prepare the new text on it.
void TIBQuery::setSQL(const QStringList& lines)
{
    close();
    FText.clear();
    for (const QString& line : lines)
        FText += line + QStringLiteral("\r\n");
    const TPositionalStatement statement = replaceNamedParameters(FText);
    FText = statement.text;
    FParameterNames = statement.parameterNames;
    FParamValues.clear();
    FDescriptors.reset();
}

// Only stores the value, under the upper-case name that bindParameters() looks up. It stays for
// later executions until it is set again or setSQL() clears all of them.
void TIBQuery::setParam(const QString& name, const QString& text)
{
    if (!FParameterNames.contains(name.toUpper()))
        throw EIBError(QStringLiteral("Parameter %1 not found").arg(name));
    FParamValues[name.toUpper()] = text;
}

void TIBQuery::setParamBytes(const QString& name, const QByteArray& bytes)
{
    if (!FParameterNames.contains(name.toUpper()))
        throw EIBError(QStringLiteral("Parametro %1 non trovato").arg(name));
    FParamValues[name.toUpper()] = bytes;
}

void TIBQuery::setParam(const QString& name, qint64 value)
{
    if (!FParameterNames.contains(name.toUpper()))
        throw EIBError(QStringLiteral("Parametro %1 non trovato").arg(name));
    FParamValues[name.toUpper()] = value;
}

std::optional<TWholeRange> TIBQuery::wholeRangeOf(const QString& name)
{
    const qsizetype index = FParameterNames.indexOf(name.toUpper());
    if (index < 0)
        throw EIBError(QStringLiteral("Parameter %1 not found").arg(name));
    if (!FDescriptors)
        prepare();
    // Reads the description saved by prepare(), not the live descriptor, whose type and scale
    // bindParameters() replaces at each execution.
    const XSQLVAR& parameter = FDescriptors->describedParameters[std::size_t(index)];
    // A NUMERIC or DECIMAL with decimals holds value * 10^-scale.
    qint64 scale = 1;
    for (int digit = 0; digit < -parameter.sqlscale; ++digit)
        scale *= 10;
    // Division truncates towards zero, so both ends stay inside the type's range. A SQL_LONG with
    // sqlscale -2 has scale 100, and 2147483647 / 100 gives a highest value of 21474836; 21474837
    // would need 2147483700, which does not fit.
    const auto scaled = [scale](auto limits) {
        return TWholeRange{qint64(limits.lowest()) / scale, qint64(limits.max()) / scale};
    };
    switch (baseType(parameter)) {
    case SQL_SHORT:
        return scaled(std::numeric_limits<ISC_SHORT>());
    case SQL_LONG:
        return scaled(std::numeric_limits<ISC_LONG>());
    case SQL_INT64:
        return scaled(std::numeric_limits<ISC_INT64>());
    case SQL_DOUBLE:
        return TWholeRange{-(qint64(1) << 53) + 1, (qint64(1) << 53) - 1};
    case SQL_FLOAT:
        return TWholeRange{-(qint64(1) << 24) + 1, (qint64(1) << 24) - 1};
    default:
        return std::nullopt;
    }
}

void TIBQuery::prepare()
{
    const TAttachmentApi api = FDatabase.api();
    if (!FHandle)
        call(api, &ClientApi::dsql_allocate_statement, FDatabase.handle(), &FHandle);
    // Built aside and moved into FDescriptors only at the end: when a step throws, the query still
    // counts as not prepared, and the next execution starts over on the handle already allocated.
    auto descriptors = std::make_unique<Descriptors>();
    const QByteArray text = CodePage::encode(FText);
    call(api, &ClientApi::dsql_prepare, FTransaction.handle(), &FHandle, static_cast<unsigned short>(text.size()),
         text.constData(), FDatabase.sqlDialect(), descriptors->columns.get());
    // The prepare call offers room for one column. A select of five columns reports sqld 5 against
    // sqln 1, so a descriptor of five is made and described again; a statement with at most one
    // column saves that second call.
    if (descriptors->columns.tooSmall()) {
        descriptors->columns = Sqlda(descriptors->columns.described());
        call(api, &ClientApi::dsql_describe, &FHandle, static_cast<unsigned short>(SQLDA_VERSION1),
             descriptors->columns.get());
    }
    descriptors->parameters = Sqlda(static_cast<short>(FParameterNames.size()));
    call(api, &ClientApi::dsql_describe_bind, &FHandle, static_cast<unsigned short>(SQLDA_VERSION1),
         descriptors->parameters.get());
    // Names and described parameters are matched by position alone, so the counts must agree. This
    // also keeps every index below within the room allocated from the number of names.
    if (descriptors->parameters.described() != FParameterNames.size())
        throw EIBError(QStringLiteral("L'istruzione ha %1 parametri, %2 con nome")
                           .arg(descriptors->parameters.described())
                           .arg(FParameterNames.size()));
    // Binding writes each value's own type and length into the descriptors; the
    // described ones stay here for every later execution.
    const Sqlda& parameters = descriptors->parameters;
    for (int index = 0; index < parameters.described(); ++index)
        descriptors->describedParameters.push_back(parameters[index]);

    // Column buffers in the types the server describes; texts, text blobs and numbers.
    Sqlda& columns = descriptors->columns;
    // Both vectors get their final size before the loop takes addresses in them. The indicators
    // start at 0, which the field readers take as not NULL.
    descriptors->columnData.resize(columns.described());
    descriptors->columnNulls.resize(columns.described());
    for (int index = 0; index < columns.described(); ++index) {
        XSQLVAR& column = columns[index];
        if (!isText(column) && !isTextBlob(column) && !isExactNumber(column) && !isFloatingPoint(column))
            throw EIBError(QStringLiteral("La colonna %1 è di un tipo non supportato")
                               .arg(QString::fromLatin1(column.aliasname, column.aliasname_length)));
        // A SQL_VARYING value is preceded by its length in two bytes, which sqllen does not count:
        // a sqllen of 10 needs a buffer of 12.
        const int size = baseType(column) == SQL_VARYING ? column.sqllen + 2 : column.sqllen;
        descriptors->columnData[index].resize(size);
        column.sqldata = descriptors->columnData[index].data();
        column.sqlind = &descriptors->columnNulls[index];
    }
    FDescriptors = std::move(descriptors);
}

void TIBQuery::bindParameters()
{
    Sqlda& parameters = FDescriptors->parameters;
    // Sized once for all parameters, since the descriptors keep pointers to these elements until
    // the execute call has read them.
    FDescriptors->parameterData.assign(parameters.described(), QByteArray());
    FDescriptors->parameterNulls.assign(parameters.described(), 0);
    for (int index = 0; index < parameters.described(); ++index) {
        XSQLVAR& parameter = parameters[index];
        // Starts again from the server's description: the previous execution left its own type,
        // length and scale here, and the length check and character set below need the declared
        // ones.
        parameter = FDescriptors->describedParameters[index];
        QByteArray& data = FDescriptors->parameterData[index];
        short& isNull = FDescriptors->parameterNulls[index];
        parameter.sqlind = &isNull;
        // Looked up by name for each position, so a name that stands at several positions gets the
        // same value at each.
        const auto value = FParamValues.find(FParameterNames[index]);
        // No value was set: the parameter goes as NULL in its declared type. The indicator of -1
        // counts only with the nullable bit set, and the two extra bytes leave room for the length
        // of a SQL_VARYING.
        if (value == FParamValues.end()) {
            isNull = -1;
            data.resize(parameter.sqllen + 2);
            parameter.sqltype = static_cast<short>(baseType(parameter) | 1);
            parameter.sqldata = data.data();
            continue;
        }
        // A text crosses in the parameter's own character set.
        QByteArray encoded;
        const QByteArray* bytes = std::get_if<QByteArray>(&value->second);
        if (const auto* text = std::get_if<QString>(&value->second)) {
            encoded = characterSetOf(parameter).encode(*text);
            bytes = &encoded;
        }
        if (bytes) {
            if (baseType(parameter) == SQL_BLOB) {
                // A blob has no declared length: nothing is too long for it.
                if (!isTextBlob(parameter))
                    throw EIBError(QStringLiteral("Il parametro %1 è un blob di sottotipo %2, che non contiene testo")
                                       .arg(FParameterNames[index])
                                       .arg(parameter.sqlsubtype));
                // The parameter carries only the blob's id; the content is written here, in the
                // current transaction, and anew at each execution.
                const ISC_QUAD blob = createBlob(FDatabase, FTransaction, parameter.sqlsubtype, *bytes);
                data = QByteArray(reinterpret_cast<const char*>(&blob), sizeof blob);
                parameter.sqltype = SQL_BLOB | 1;
                parameter.sqllen = sizeof blob;
            } else {
                data = *bytes;
                // Measured while the parameter still has its declared type, on which
                // withoutPadding() depends. With a sqllen of 3, "abc" and two blanks count as 3
                // for a CHAR and pass, but as 5 for a VARCHAR and are refused. The bytes are bound
                // with their blanks either way.
                const qsizetype length = withoutPadding(parameter, data).size();
                if (isText(parameter) && length > parameter.sqllen)
                    throw EIBError(QStringLiteral("Trying to store a string of length %1 into a field that "
                                                  "can only contain %2")
                                       .arg(length)
                                       .arg(parameter.sqllen));
                // Sent as SQL_TEXT, which needs no length prefix, whatever the declared type. For
                // a parameter that is no text, the length check above does not apply and the
                // conversion is left to the server.
                parameter.sqltype = SQL_TEXT | 1;
                parameter.sqllen = static_cast<short>(data.size());
            }
        } else {
            const qint64 number = std::get<qint64>(value->second);
            data = QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
            parameter.sqltype = SQL_INT64 | 1;
            parameter.sqllen = sizeof number;
            // The number is a whole one, so the declared scale must go: with a scale of -2 left in
            // place, 5 would be taken as 0.05.
            parameter.sqlscale = 0;
        }
        // Set last, because the branches above assign data anew, which may change where its bytes
        // lie.
        parameter.sqldata = data.data();
    }
}

void TIBQuery::execute()
{
    if (!FDescriptors)
        prepare();
    bindParameters();
    call(FDatabase.api(), &ClientApi::dsql_execute, FTransaction.handle(), &FHandle,
         static_cast<unsigned short>(SQLDA_VERSION1), FDescriptors->parameters.get());
}

// The cursor is marked open and registered only after the execution has succeeded, and before the
// first fetch: next() does nothing without the mark, and if that fetch fails, the cursor can still
// be closed.
void TIBQuery::open()
{
    close();
    execute();
    FCursorOpen = true;
    FTransaction.cursorOpened(*this);
    next(); // the remote client sends the execution of a select with this first fetch
}

void TIBQuery::next()
{
    // No cursor, no row: the statement may not even be prepared yet.
    if (!FCursorOpen)
        return;
    const ISC_STATUS result = call(FDatabase.api(), &ClientApi::dsql_fetch, &FHandle,
                                   static_cast<unsigned short>(SQLDA_VERSION1), FDescriptors->columns.get());
    // The fetch returns 100 when there are no more rows. The cursor stays open and registered even
    // then, until close() or the transaction's end.
    FEof = result == 100;
}

void TIBQuery::execSQL()
{
    close();
    execute();
}

void TIBQuery::close()
{
    // The cursor is forgotten before the server is asked to close it, so a failure here is
    // reported once and not met again by a later close() or the destructor. DSQL_close keeps the
    // statement prepared.
    if (forgetCursor())
        call(FDatabase.api(), &ClientApi::dsql_free_statement, &FHandle, static_cast<unsigned short>(DSQL_close));
}

// FEof is set even when no cursor was open, so that no field can be read from old buffers.
// Deregistering here is also what lets the loop in TIBTransaction::giveUpCursors() come to an end.
bool TIBQuery::forgetCursor() noexcept
{
    FEof = true;
    if (!FCursorOpen)
        return false;
    FCursorOpen = false;
    FTransaction.cursorClosed(*this);
    return true;
}

void TIBQuery::giveUpCursor() noexcept
{
    if (forgetCursor())
        callIgnoringFailure(FDatabase.api(), &ClientApi::dsql_free_statement, &FHandle,
                            static_cast<unsigned short>(DSQL_close));
}

int TIBQuery::describedColumnIndex(const QString& name) const
{
    if (FDescriptors) {
        const Sqlda& columns = FDescriptors->columns;
        for (int index = 0; index < columns.described(); ++index) {
            const XSQLVAR& column = columns[index];
            // aliasname is not relied on to end in a zero byte; its length stands beside it. When
            // two columns share an alias, the first is found.
            if (QString::fromLatin1(column.aliasname, column.aliasname_length).compare(name, Qt::CaseInsensitive) == 0)
                return index;
        }
    }
    return -1;
}

int TIBQuery::columnIndex(const QString& name) const
{
    // Past the last row, or with the cursor closed, the buffers hold no current row, so even a
    // column that exists is refused.
    const int index = FEof ? -1 : describedColumnIndex(name);
    if (index < 0)
        throw EIBError(QStringLiteral("Campo %1 non trovato nella riga corrente").arg(name));
    return index;
}

std::optional<QByteArray> TIBQuery::fieldAsBytes(const QString& name) const
{
    const int index = columnIndex(name);
    const XSQLVAR& column = FDescriptors->columns[index];
    if (*column.sqlind == -1)
        return std::nullopt;
    // The row holds only the blob's id; the content is read from the server at each call, within
    // the transaction.
    if (isTextBlob(column))
        return readBlob(FDatabase, FTransaction, readValue<ISC_QUAD>(column.sqldata));
    if (!isText(column))
        throw EIBError(QStringLiteral("Il campo %1 non contiene testo").arg(name));
    if (baseType(column) == SQL_TEXT)
        return QByteArray(column.sqldata, column.sqllen);
    // The first two bytes give the length of this value and the text follows them; what lies
    // beyond it in the buffer is not part of the row.
    const auto length = readValue<short>(column.sqldata);
    return QByteArray(column.sqldata + sizeof length, length);
}

std::optional<QByteArray> TIBQuery::fieldAsRowBytes(const QString& name) const
{
    const int index = columnIndex(name);
    const XSQLVAR& column = FDescriptors->columns[index];
    if (*column.sqlind == -1)
        return std::nullopt;
    if (isTextBlob(column))
        return QByteArray(column.sqldata, sizeof(ISC_QUAD));
    return fieldAsBytes(name);
}

std::optional<QString> TIBQuery::fieldAsText(const QString& name) const
{
    const std::optional<QByteArray> bytes = fieldAsBytes(name);
    if (!bytes)
        return std::nullopt;
    return fieldText(name, *bytes);
}

QString TIBQuery::fieldText(const QString& name, const QByteArray& bytes) const
{
    // Goes through columnIndex(), so the bytes must be converted while a row is current, though
    // only the column's description is used.
    const XSQLVAR& column = FDescriptors->columns[columnIndex(name)];
    return characterSetOf(column).decode(withoutPadding(column, bytes));
}

TCharacterSet TIBQuery::columnCharacterSet(const QString& name) const
{
    // Bypasses columnIndex() on purpose of its result: the description is there without a current
    // row, so an empty result still has its character set.
    const int index = describedColumnIndex(name);
    if (index < 0)
        throw EIBError(QStringLiteral("Campo %1 non trovato nell'istruzione").arg(name));
    return characterSetOf(FDescriptors->columns[index]);
}

std::optional<qint64> TIBQuery::fieldAsInteger(const QString& name) const
{
    const int index = columnIndex(name);
    const XSQLVAR& column = FDescriptors->columns[index];
    if (*column.sqlind == -1)
        return std::nullopt;
    if (isFloatingPoint(column)) {
        const double value =
            baseType(column) == SQL_DOUBLE ? readValue<double>(column.sqldata) : readValue<float>(column.sqldata);
        // Both bounds are powers of two, exact as doubles: every whole value between
        // them has a qint64 of its own.
        if (std::trunc(value) != value || value < -0x1p63 || value >= 0x1p63)
            throw EIBError(QStringLiteral("Il campo %1 contiene %2, che non è un numero intero")
                               .arg(name, QString::number(value, 'g', 17)));
        return static_cast<qint64>(value);
    }
    if (!isExactNumber(column))
        throw EIBError(QStringLiteral("Il campo %1 non è un numero").arg(name));
    qint64 value = 0;
    switch (baseType(column)) {
    case SQL_SHORT:
        value = readValue<ISC_SHORT>(column.sqldata);
        break;
    case SQL_LONG:
        value = readValue<ISC_LONG>(column.sqldata);
        break;
    default:
        value = readValue<ISC_INT64>(column.sqldata);
        break;
    }
    // A NUMERIC or DECIMAL with decimals holds value / 10^-scale.
    qint64 divisor = 1;
    for (int digit = 0; digit < -column.sqlscale; ++digit)
        divisor *= 10;
    // With sqlscale -2 the divisor is 100: a stored 1200 gives 12, while 1250 leaves a remainder
    // of 50 and is refused, shown as 12.50.
    if (value % divisor != 0)
        throw EIBError(QStringLiteral("Il campo %1 contiene %2, che non è un numero intero")
                           .arg(name, QString::number(static_cast<double>(value) / static_cast<double>(divisor), 'f',
                                                      -column.sqlscale)));
    return value / divisor;
}

} // namespace ibx
