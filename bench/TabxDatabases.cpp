/*
 * Builds the SQL scripts for a TABX table and its rows and has the server run them.
 * CreateEmptyTabxDatabase makes the table and sets the write mode; CreateTabxDatabase starts from
 * that, adds global and user rows, and then refreshes the index statistics. The codes of the two
 * kinds of rows must not overlap, since two of the schemas have a primary key on CODICE.
 */
#include "TabxDatabases.h"

#include "FloorClient.h"

#include "support/FirebirdServer.h"
#include "support/Tabx.h"

#include "dialog/SettingsCatalogue.h"

namespace {

const QString BareSchema = QStringLiteral("CREATE TABLE TABX (\n"
                                          "    CODICE INTEGER NOT NULL,\n"
                                          "    NOME   VARCHAR(100) NOT NULL,\n"
                                          "    TESTO  VARCHAR(1024),\n"
                                          "    UTENTE INTEGER\n"
                                          ");\n"
                                          "COMMIT;\n");

const QString TextBlobSchema = QStringLiteral("CREATE TABLE TABX (\n"
                                              "    CODICE INTEGER NOT NULL,\n"
                                              "    NOME   VARCHAR(100) NOT NULL,\n"
                                              "    TESTO  BLOB SUB_TYPE TEXT,\n"
                                              "    UTENTE INTEGER,\n"
                                              "    CONSTRAINT PK_TABX PRIMARY KEY (CODICE)\n"
                                              ");\n"
                                              "CREATE INDEX TABX_NOME_UTENTE ON TABX (NOME, UTENTE);\n"
                                              "CREATE DESCENDING INDEX TABX_CODICE_DESC ON TABX (CODICE);\n"
                                              "COMMIT;\n");

// Also the divisor that gives a row its user, so no user gets the same name twice.
constexpr int NamesPerUser = 1000;

QString schemaScript(TabxSchema schema)
{
    switch (schema) {
    case TabxSchema::Recommended:
        return RecommendedSchema();
    case TabxSchema::Bare:
        return BareSchema;
    case TabxSchema::TextBlob:
        return TextBlobSchema;
    }
    return {};
}

QString globalRowsScript()
{
    QString sql;
    // Codes start at 1: index 0 gives code 1 and the text 'valore 1', as %1 stands in both places.
    for (std::size_t index = 0; index < SettingsCatalogue.size(); ++index)
        sql += QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (%1, '%2', 'valore %1', NULL);\n")
                   .arg(index + 1)
                   .arg(QLatin1String(SettingsCatalogue[index].settingName));
    return sql;
}

// One server-side loop: a client round trip per row would take minutes for a
// million rows. Users share the names of the global settings, so that a lookup
// has to tell the global row from theirs.
QString userRowsScript(int count)
{
    // Builds one SQL expression that picks the name from the row number. Remainders 0 to 11 give
    // the twelve catalogue names, the others a numbered one: row 12 is 'Impostazione12', and row
    // 1005 has remainder 5 and so the sixth catalogue name again.
    QString name = QStringLiteral("DECODE(MOD(:I, %1)").arg(NamesPerUser);
    for (std::size_t index = 0; index < SettingsCatalogue.size(); ++index)
        name += QStringLiteral(", %1, '%2'").arg(index).arg(QLatin1String(SettingsCatalogue[index].settingName));
    name += QStringLiteral(", 'Impostazione' || MOD(:I, %1))").arg(NamesPerUser);
    // The block contains semicolons, so isql needs another terminator while it reads it. Codes go
    // on after the global rows: row 0 gets 13, and the last of a million gets 999999 + 13 =
    // 1000012. The division is an integer one: rows 0 to 999 belong to user 1, row 1000 to user 2.
    // A count of 0 inserts nothing.
    return QStringLiteral("SET TERM ^ ;\n"
                          "EXECUTE BLOCK AS\n"
                          "  DECLARE I INTEGER = 0;\n"
                          "BEGIN\n"
                          "  WHILE (I < %1) DO\n"
                          "  BEGIN\n"
                          "    INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE)\n"
                          "    VALUES (:I + %2, %3, 'valore dell''utente', :I / %4 + 1);\n"
                          "    I = I + 1;\n"
                          "  END\n"
                          "END^\n"
                          "SET TERM ; ^\n")
        .arg(count)
        .arg(SettingsCatalogue.size() + 1)
        .arg(name)
        .arg(NamesPerUser);
}

// Asks the system table for the indexes, so it fits each schema; on the bare table it finds none
// and does nothing.
const QString FreshStatistics =
    QStringLiteral("SET TERM ^ ;\n"
                   "EXECUTE BLOCK AS\n"
                   "  DECLARE NAME CHAR(31);\n"
                   "BEGIN\n"
                   "  FOR SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'TABX' INTO :NAME DO\n"
                   "    EXECUTE STATEMENT 'SET STATISTICS INDEX ' || TRIM(:NAME);\n"
                   "END^\n"
                   "SET TERM ; ^\n");

} // namespace

QString CreateTabxDatabase(FirebirdServer& server, const QString& name, TabxSchema schema, int userRows,
                           ForcedWrites forcedWrites)
{
    const QString path = CreateEmptyTabxDatabase(server, name, schema, forcedWrites);
    // The rows are committed before the statistics are computed, so that these describe the filled
    // table.
    server.execSql(path, globalRowsScript() + userRowsScript(userRows) + QStringLiteral("COMMIT;\n") + FreshStatistics +
                             QStringLiteral("COMMIT;\n"));
    return path;
}

QString CreateEmptyTabxDatabase(FirebirdServer& server, const QString& name, TabxSchema schema,
                                ForcedWrites forcedWrites)
{
    const QString path = server.createDatabase(name, schemaScript(schema));
    // Set before any row goes in, so a later fill already runs in the chosen mode.
    floorclient::SetForcedWrites(server.connectionString(path).toStdString(), "SYSDBA", server.password().toStdString(),
                                 forcedWrites == ForcedWrites::On);
    return path;
}
