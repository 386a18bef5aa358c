/*
 * Reads and changes TABX through short-lived query objects, each helper opening a transaction of
 * its own and committing it before returning. Results are copied into plain rows or optionals, so
 * callers hold nothing tied to the query.
 */
#include "Tabx.h"

#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"

#include <QFile>
#include <QTest>

#include <stdexcept>

QString RecommendedSchema()
{
    QFile script(QStringLiteral(CORVELLA_SOURCE_DIR "/sql/tabx.sql"));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(script.fileName()));
    return QString::fromUtf8(script.readAll());
}

// QCOMPARE frees the returned text with delete[], which is why it is allocated by qstrdup.
char* toString(const TabxRow& row)
{
    // Global(7, "a", "b") prints as (7, a, "b", NULL); the quotes tell a text reading NULL from a
    // missing one.
    const QString text = QStringLiteral("(%1, %2, %3, %4)")
                             .arg(row.codice)
                             .arg(row.nome, row.testo ? u'"' + *row.testo + u'"' : QStringLiteral("NULL"),
                                  row.utente ? QString::number(*row.utente) : QStringLiteral("NULL"));
    return qstrdup(text.toUtf8().constData());
}

QList<TabxRow> ReadTabx(ibx::TIBDatabase& database)
{
    ibx::TIBTransaction transaction(database);
    // Declared after the transaction, so the query is destroyed before the transaction it refers
    // to.
    ibx::TIBQuery query(database, transaction);
    transaction.start();
    QList<TabxRow> rows;
    query.setSQL({QStringLiteral("SELECT CODICE, NOME, TESTO, UTENTE FROM TABX ORDER BY CODICE, NOME")});
    // A NULL code becomes 0 and a NULL name an empty one, but TESTO and UTENTE stay optional, so
    // NULL and an empty text compare as different.
    for (query.open(); !query.eof(); query.next())
        rows << TabxRow{query.fieldAsInteger(QStringLiteral("CODICE")).value_or(0),
                        query.fieldAsText(QStringLiteral("NOME")).value_or(QString()),
                        query.fieldAsText(QStringLiteral("TESTO")), query.fieldAsInteger(QStringLiteral("UTENTE"))};
    query.close();
    transaction.commit();
    return rows;
}

void ExecSql(ibx::TIBDatabase& database, const QStringList& statements)
{
    ibx::TIBTransaction transaction(database);
    ibx::TIBQuery query(database, transaction);
    transaction.start();
    // An exception from one statement skips the rest and the commit.
    for (const QString& statement : statements) {
        query.setSQL({statement});
        query.execSQL();
    }
    transaction.commit();
}

namespace {

// The field reader is passed as a member pointer, so one body serves both the text and the
// whole-number specialisation below.
template <typename Value, typename Field>
std::optional<Value> queryScalar(ibx::TIBDatabase& database, const QString& select, Field field)
{
    ibx::TIBTransaction transaction(database);
    ibx::TIBQuery query(database, transaction);
    transaction.start();
    query.setSQL({select});
    query.open();
    // No row is an error, kept apart from a row whose V is NULL, which returns nullopt.
    if (query.eof())
        throw std::runtime_error("no row: " + select.toStdString());
    // Taken while the query is still open on its row.
    const std::optional<Value> value = (query.*field)(QStringLiteral("V"));
    query.close();
    transaction.commit();
    return value;
}

} // namespace

template <>
std::optional<QString> QueryScalar<QString>(ibx::TIBDatabase& database, const QString& select)
{
    return queryScalar<QString>(database, select, &ibx::TIBQuery::fieldAsText);
}

template <>
std::optional<qint64> QueryScalar<qint64>(ibx::TIBDatabase& database, const QString& select)
{
    return queryScalar<qint64>(database, select, &ibx::TIBQuery::fieldAsInteger);
}

TabxRow Global(qint64 codice, const QString& nome, const QString& testo)
{
    return TabxRow{codice, nome, testo, std::nullopt};
}
