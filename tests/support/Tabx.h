#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ibx {
class TIBDatabase;
}

// TABX as the recommended schema creates it, and its rows as a test sees them.

QString RecommendedSchema();

struct TabxRow {
    qint64 codice = 0;
    QString nome;
    std::optional<QString> testo;
    std::optional<qint64> utente;

    bool operator==(const TabxRow&) const = default;
};

char* toString(const TabxRow& row); // for QCOMPARE

// Every row, by CODICE.
QList<TabxRow> ReadTabx(ibx::TIBDatabase& database);

// Runs the statements in one committed transaction.
void ExecSql(ibx::TIBDatabase& database, const QStringList& statements);

// The value of the column V in the first row of a one-off query, run in a
// transaction of its own (so the monitoring tables are read afresh); nullopt for
// NULL. Value is QString or qint64.
template <typename Value>
std::optional<Value> QueryScalar(ibx::TIBDatabase& database, const QString& select);

// A global row with a text.
TabxRow Global(qint64 codice, const QString& nome, const QString& testo);
