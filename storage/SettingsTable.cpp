/*
 * Looks up a setting's global row in TABX, and for a write then updates that row or inserts a new
 * one. Both classes build their queries through StatementOf and keep them in their own optionals,
 * bound to the object's one transaction. Every write goes through Store, whose callers differ in
 * how the bytes are made and in whether an earlier state must still hold. The lookup comes first
 * because it supplies the row's state, the choice between update and insert, and TESTO's character
 * set for the encoding.
 */
#include "SettingsTable.h"

#include "common/Exception.h"

#include "ibx/CharacterSet.h"
#include "ibx/EIBError.h"
#include "ibx/RefusedCharacters.h"
#include "ibx/TIBDatabase.h"
#include "ibx/TIBTransactionScope.h"

using ibx::TIBQuery;
using ibx::TIBTransaction;
using ibx::TIBTransactionScope;

namespace {

// A row with the same NOME but a UTENTE of its own is passed over, here and in the update.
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

// MAX over an empty table is NULL, which COALESCE turns into 0, so the first code is 1; with 41 as
// the highest the result is 42. There is no filter on UTENTE: rows that are not global count too.
const QStringList NextCodeStatement = {
    QStringLiteral("SELECT COALESCE(MAX(CODICE), 0) + 1 AS NUOVOCODICE"),
    QStringLiteral("FROM TABX"),
};

const QStringList InsertStatement = {
    QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE)"),
    QStringLiteral("VALUES (:CODICE, :NOME, :TESTO, NULL)"),
};

void RefuseUnrepresentable(const TSettingLabel& label, const QString& text, const ibx::TCharacterSet& characterSet)
{
    const QString refused = characterSet.unrepresentableCharacters(text);
    if (refused.isEmpty())
        return;
    if (label.masked)
        throw Exception(
            QStringLiteral("Il testo dell'impostazione %1 contiene caratteri non rappresentabili.").arg(label.caption));
    throw Exception(QStringLiteral("Il testo dell'impostazione %1 contiene caratteri non rappresentabili: %2")
                        .arg(label.caption, ibx::describeRefusedCharacters(text, refused)));
}

// A code the column cannot hold exactly would reach the table as another one, which
// may be taken already; the insert is not sent.
void RefuseUnrepresentableCode(TIBQuery& insert, qint64 code)
{
    const std::optional<ibx::TWholeRange> range = insert.wholeRangeOf(QStringLiteral("CODICE"));
    // Without a range the code goes unchecked. With a range of -32768 to 32767, 32767 passes and
    // 32768 throws.
    if (!range || range->holds(code))
        return;
    throw Exception(QStringLiteral("Il codice successivo, %1, non è rappresentabile esattamente nella colonna CODICE "
                                   "(da %2 a %3): la riga non è stata inserita.")
                        .arg(code)
                        .arg(range->lowest)
                        .arg(range->highest));
}

// The query for a statement, made on first use; preparing waits for its first
// execution, inside the setting's transaction.
TIBQuery& StatementOf(std::optional<TIBQuery>& query, ibx::TIBDatabase& database, TIBTransaction& transaction,
                      const QStringList& lines)
{
    // The lines count only on the first call; later calls return the query as it is, so an
    // optional must stay paired with one statement and one transaction.
    if (!query) {
        query.emplace(database, transaction);
        query->setSQL(lines);
    }
    return *query;
}

// The setting as the lookup just found it.
TStoredState StateOf(const TIBQuery& lookup)
{
    // Call this while the lookup is open. No row gives found = false, while a row whose TESTO is
    // NULL gives found = true with nullopt, so the two compare as different.
    if (lookup.eof())
        return {};
    return {true, lookup.fieldAsRowBytes(QStringLiteral("TESTO"))};
}

} // namespace

// The queries are declared after FTransaction and so are destroyed before the transaction they
// refer to.
TSettingsReader::TSettingsReader(ibx::TIBDatabase& database) : FDatabase(database), FTransaction(database) {}

QString TSettingsReader::Read(const QString& settingName)
{
    return ReadStored(settingName).text;
}

TStoredText TSettingsReader::ReadStored(const QString& settingName)
{
    TStoredText result;
    TIBQuery& lookup = StatementOf(FLookup, FDatabase, FTransaction, LookupStatement);
    lookup.setParam(QStringLiteral("NOME"), settingName);
    TIBTransactionScope transaction(FTransaction);
    lookup.open();
    result.state = StateOf(lookup);
    if (!lookup.eof()) {
        // A NULL TESTO reads as empty bytes, just like a missing row; only the state tells them
        // apart.
        result.bytes = lookup.fieldAsBytes(QStringLiteral("TESTO")).value_or(QByteArray());
        result.text = lookup.fieldText(QStringLiteral("TESTO"), result.bytes);
    }
    lookup.close();
    transaction.commit();
    return result;
}

TSettingsWriter::TSettingsWriter(ibx::TIBDatabase& database) : FDatabase(database), FTransaction(database) {}

TIBQuery& TSettingsWriter::QueryFor(std::optional<TIBQuery>& query, const QStringList& lines)
{
    return StatementOf(query, FDatabase, FTransaction, lines);
}

void TSettingsWriter::Write(const QString& settingName, const QString& text)
{
    // The label made here is not masked, so a refusal shows the offending characters; a setting
    // with a masked edit box needs the overload that takes a label.
    Write(settingName, text, TSettingLabel{settingName});
}

void TSettingsWriter::Write(const QString& settingName, const QString& text, const TSettingLabel& label)
{
    // The function runs inside Store's transaction, after the lookup and before any update or
    // insert, so a refusal thrown from it leaves the row untouched. The nullptr means that the
    // text replaces whatever is stored.
    Store(
        settingName,
        [&](const ibx::TCharacterSet& characterSet) {
            RefuseUnrepresentable(label, text, characterSet);
            return characterSet.encode(text);
        },
        nullptr);
}

void TSettingsWriter::WriteBytes(const QString& settingName, const QByteArray& bytes)
{
    Store(
        settingName, [&](const ibx::TCharacterSet&) { return bytes; }, nullptr);
}

bool TSettingsWriter::WriteBack(const QString& settingName, const TStoredText& read)
{
    return Store(
        settingName, [&](const ibx::TCharacterSet&) { return read.bytes; }, &read.state);
}

// Returns false only when a state was given and the setting no longer matches it, found either by
// comparing or by an update conflict. Other failures leave as exceptions, and the scope rolls
// back.
bool TSettingsWriter::Store(const QString& settingName,
                            const std::function<QByteArray(const ibx::TCharacterSet&)>& bytesIn,
                            const TStoredState* unlessChangedFrom)
{
    TIBTransactionScope transaction(FTransaction);

    TIBQuery& lookup = QueryFor(FLookup, LookupStatement);
    lookup.setParam(QStringLiteral("NOME"), settingName);
    lookup.open();
    const TStoredState stored = StateOf(lookup);
    lookup.close();
    // TESTO's character set comes with the lookup's description.
    const QByteArray bytes = bytesIn(lookup.columnCharacterSet(QStringLiteral("TESTO")));

    // A state read as found with "A" differs from one now holding "B", or from no row at all, and
    // nothing is written. If there was no row then and there is none now, the states are equal and
    // the insert below runs with the bytes read.
    if (unlessChangedFrom && stored != *unlessChangedFrom) {
        // Only read: a commit that goes unanswered loses nothing.
        transaction.commit();
        return false;
    }
    if (stored.found) {
        TIBQuery& update = QueryFor(FUpdate, UpdateStatement);
        update.setParamBytes(QStringLiteral("TESTO"), bytes);
        update.setParam(QStringLiteral("NOME"), settingName);
        try {
            update.execSQL();
        } catch (const ibx::EIBError& failure) {
            // Written by another program while this update waited for its row (or
            // since the lookup): a setting left as read keeps that, and the scope
            // rolls the rest back.
            if (unlessChangedFrom && failure.updateConflict())
                return false;
            // Without a state to compare, a conflict is a failure like the others: the new text
            // was not stored, and the caller has to hear of it.
            throw;
        }
    } else {
        TIBQuery& nextCode = QueryFor(FNextCode, NextCodeStatement);
        nextCode.open();
        const qint64 code = nextCode.fieldAsInteger(QStringLiteral("NUOVOCODICE")).value_or(1);
        nextCode.close();
        TIBQuery& insert = QueryFor(FInsert, InsertStatement);
        RefuseUnrepresentableCode(insert, code);
        insert.setParam(QStringLiteral("CODICE"), code);
        insert.setParam(QStringLiteral("NOME"), settingName);
        insert.setParamBytes(QStringLiteral("TESTO"), bytes);
        insert.execSQL();
    }
    // Only a link lost during the commit leaves the outcome unknown, so only this step turns it
    // into ECommitUnconfirmed; a link lost in an earlier statement goes on as the client's own
    // error.
    try {
        transaction.commit();
    } catch (const ibx::EIBError& failure) {
        if (failure.connectionLost())
            throw ECommitUnconfirmed(FailureMessage(failure));
        throw;
    }
    return true;
}

QString ReadSetting(ibx::TIBDatabase& database, const QString& settingName)
{
    // The temporary reader lives until the end of this statement, so its query is prepared and
    // freed on each call.
    return TSettingsReader(database).Read(settingName);
}

void WriteSetting(ibx::TIBDatabase& database, const QString& settingName, const QString& text)
{
    TSettingsWriter(database).Write(settingName, text);
}
