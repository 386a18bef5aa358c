/*
 * Reads and writes the global settings in TABX, each call in a transaction of its own. A write
 * first looks the row up, then updates it or inserts a new one, all within the same transaction.
 * The query is declared after its transaction, so it is destroyed first when an exception unwinds
 * the call.
 */
#include "SettingsTable.h"

#include "Exception.h"

#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"
#include "ibx/Windows1252.h"

using ibx::TIBQuery;
using ibx::TIBTransaction;

namespace {

// IS NULL is needed to pick the global rows, because in SQL a comparison with = NULL is never
// true.
const QStringList LookupStatement = {
    QStringLiteral("SELECT TESTO FROM TABX"),
    QStringLiteral("WHERE (NOME = :NOME)"),
    QStringLiteral("AND (UTENTE IS NULL)"),
};

const QStringList UpdateStatement = {
    QStringLiteral("UPDATE TABX SET TESTO = :TESTO"),
    QStringLiteral("WHERE (NOME = :NOME)"),
    QStringLiteral("AND (UTENTE IS NULL)"),
};

// MAX over an empty table is NULL, which COALESCE turns into 0: the first code is 1, and after a
// highest code of 41 comes 42.
const QStringList NextCodeStatement = {
    QStringLiteral("SELECT COALESCE(MAX(CODICE), 0) + 1 AS NUOVOCODICE"),
    QStringLiteral("FROM TABX"),
};

const QStringList InsertStatement = {
    QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE)"),
    QStringLiteral("VALUES (:CODICE, :NOME, :TESTO, NULL)"),
};

void RefuseUnrepresentable(const QString& settingName, const QString& text)
{
    const QString refused = Windows1252::unrepresentableCharacters(text);
    if (!refused.isEmpty())
        throw Exception(QStringLiteral("Il testo dell'impostazione %1 contiene caratteri non rappresentabili: %2")
                            .arg(settingName, refused));
}

} // namespace

QString ReadSetting(ibx::TIBDatabase& database, const QString& settingName)
{
    QString result;
    TIBTransaction transaction(database);
    TIBQuery query(database, transaction);
    query.setSQL(LookupStatement);
    query.setParam(QStringLiteral("NOME"), settingName);
    transaction.start();
    query.open();
    // No row and a NULL TESTO both end as the empty text, so callers cannot tell them apart.
    if (!query.eof())
        result = query.fieldAsText(QStringLiteral("TESTO")).value_or(QString());
    query.close();
    transaction.commit();
    return result;
}

void WriteSetting(ibx::TIBDatabase& database, const QString& settingName, const QString& text)
{
    // Checked before the transaction exists, so a refused text leaves the database untouched.
    RefuseUnrepresentable(settingName, text);
    TIBTransaction transaction(database);
    TIBQuery query(database, transaction);
    transaction.start();

    query.setSQL(LookupStatement);
    query.setParam(QStringLiteral("NOME"), settingName);
    query.open();
    // Only the row's presence counts: one whose TESTO is NULL is still updated, not inserted
    // again.
    const bool found = !query.eof();
    // The same query object carries the next statement, so its cursor is closed before the SQL is
    // replaced.
    query.close();

    if (found) {
        query.setSQL(UpdateStatement);
        query.setParam(QStringLiteral("TESTO"), text);
        query.setParam(QStringLiteral("NOME"), settingName);
        query.execSQL();
    } else {
        query.setSQL(NextCodeStatement);
        query.open();
        const qint64 code = query.fieldAsInteger(QStringLiteral("NUOVOCODICE")).value_or(1);
        query.close();
        query.setSQL(InsertStatement);
        query.setParam(QStringLiteral("CODICE"), code);
        query.setParam(QStringLiteral("NOME"), settingName);
        query.setParam(QStringLiteral("TESTO"), text);
        query.execSQL();
    }
    transaction.commit();
}
