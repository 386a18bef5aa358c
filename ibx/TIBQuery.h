#pragma once

#include "ApiHandle.h"
#include "CharacterSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace ibx {

class TIBDatabase;
class TIBTransaction;

// The whole numbers a numeric type holds exactly, each as a value of its own.
struct TWholeRange {
    qint64 lowest = 0;
    qint64 highest = 0;
    bool holds(qint64 value) const { return value >= lowest && value <= highest; }
};

// A statement with named parameters (":NAME"), set by name and bound by position,
// on a database and a transaction that both outlive it. The statement is prepared
// once, on its first execution, and re-prepared only when its text changes; it may
// be executed again, with new values, in the same or in a later transaction of the
// transaction object. It stays prepared on the server until the object dies.
class TIBQuery {
public:
    TIBQuery(TIBDatabase& database, TIBTransaction& transaction);
    TIBQuery(const TIBQuery&) = delete;
    TIBQuery& operator=(const TIBQuery&) = delete;
    ~TIBQuery();

    // The statement is the lines in order, each followed by CR LF. Setting it closes
    // an open result and discards the parameter values of the previous statement.
    void setSQL(const QStringList& lines);

    // An unset parameter is NULL. Throws when the statement has no such parameter. A
    // text is converted when the statement executes, to the character set the
    // statement's description gives the parameter (CharacterSet.h), and refused then
    // when the set cannot hold it; bytes go as they are, already in that set. A text
    // blob or a binary blob (sub types 1 and 0) takes either as a blob of the
    // transaction, created when the statement executes. A text longer than its column
    // is refused as the statement executes; blanks at the end of one for a CHAR column
    // do not count, since the server pads what it stores anyway.
    void setParam(const QString& name, const QString& text);
    void setParamBytes(const QString& name, const QByteArray& bytes);
    void setParam(const QString& name, qint64 value);
    // The whole numbers the parameter's declared type holds exactly, as the server
    // describes it: an exact numeric's range divided by its decimals' scale; for a
    // floating-point one, those up to the last whole number after which it still has
    // room for the next (2^53 - 1 for a double, 2^24 - 1 for a float), so that a
    // value computed by the server in that type is known to be exact. std::nullopt
    // for a parameter of another type. Prepares the statement when it is not yet, as
    // its execution would, so it costs no further round trip.
    std::optional<TWholeRange> wholeRangeOf(const QString& name);

    // Executes a statement that returns rows and fetches the first of them.
    void open();
    // Fetches the following row; eof() once there is none, and at once without an open
    // cursor (never opened, closed, or given up as its transaction ended).
    void next();
    bool eof() const { return FEof; }
    // The current row's value; std::nullopt for NULL. Text is a text column or a text
    // or binary blob, read whole; its bytes are as stored (a CHAR column's padded with
    // blanks to its length), its text those bytes read in the column's character set
    // (a CHAR column's without the padding: fieldText). A whole number is any exact
    // numeric column, or a floating-point one (a dialect-1 NUMERIC), whose value is
    // whole; another value is refused.
    std::optional<QByteArray> fieldAsBytes(const QString& name) const;
    std::optional<QString> fieldAsText(const QString& name) const;
    // The text that bytes of the column, as fieldAsBytes gave them, stand for.
    QString fieldText(const QString& name, const QByteArray& bytes) const;
    std::optional<qint64> fieldAsInteger(const QString& name) const;
    // The current row's text or blob as the row itself holds it, with nothing more
    // read: a text's bytes, a blob's id. A write of a blob gives it a new id, so the
    // same id at two readings means the same blob; another id says nothing of its
    // text. std::nullopt for NULL.
    std::optional<QByteArray> fieldAsRowBytes(const QString& name) const;
    // The character set a column's text is held in, from the statement's description:
    // known once the statement has executed, whether a row came or not.
    TCharacterSet columnCharacterSet(const QString& name) const;
    // Closes the cursor. The transaction's end closes it too (TIBTransaction).
    void close();

    // Executes a statement that returns no rows.
    void execSQL();

private:
    struct Descriptors; // the statement's parameter and column descriptors (ibase.h)

    friend class TIBTransaction; // gives the cursor up as it ends
    // Marks the cursor closed and tells the transaction; false when it was not open.
    bool forgetCursor() noexcept;
    // As the transaction ends: the cursor closed, a failure to close it dropped.
    void giveUpCursor() noexcept;

    void prepare();
    void execute();
    void bindParameters();
    int columnIndex(const QString& name) const;
    int describedColumnIndex(const QString& name) const; // -1 when there is none

    TIBDatabase& FDatabase;
    TIBTransaction& FTransaction;
    ApiHandle FHandle = 0;
    QString FText;
    QStringList FParameterNames;
    std::map<QString, std::variant<QByteArray, QString, qint64>> FParamValues;
    std::unique_ptr<Descriptors> FDescriptors; // present while prepared
    bool FCursorOpen = false;
    bool FEof = true;
};

} // namespace ibx
