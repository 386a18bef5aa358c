// Reading and writing one global setting of TABX on the private server.

#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/Tabx.h"

#include "dialog/Exception.h"
#include "dialog/SettingsTable.h"

#include "ibx/EIBError.h"

#include <QTest>

class SettingsTableTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void readsTheGlobalRowOnly_data();
    void readsTheGlobalRowOnly();
    void readsTheFirstOfTwoGlobalRows();
    void updatesEveryGlobalRowOfTheName();
    void insertsWithTheNextCodeCountingUserRows();
    void writesTheEmptyTextAsEmptyNotNull();
    void storesMetacharactersAndAccentsExactly();
    void refusesATooLongTextAndStoresNothing();
    void refusesUnrepresentableCharactersBeforeSending();
    void rollsBackWhenTheServerRefusesTheWrite();

private:
    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
    std::unique_ptr<ibx::TIBDatabase> database;
};

void SettingsTableTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    databasePath = server->createDatabase("settings.fdb", RecommendedSchema());
    database = Connect(*server, databasePath);
}

void SettingsTableTest::init()
{
    ExecSql(*database, {"DELETE FROM TABX"});
}

void SettingsTableTest::cleanupTestCase()
{
    database.reset();
    server.reset();
}

void SettingsTableTest::readsTheGlobalRowOnly_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no row") << QStringList{} << "";
    QTest::newRow("NULL text") << QStringList{"(1, 'Nome', NULL, NULL)"} << "";
    QTest::newRow("global row") << QStringList{"(1, 'Nome', 'valore', NULL)"} << "valore";
    QTest::newRow("user row beside the global one")
        << QStringList{"(1, 'Nome', 'utente', 5)", "(2, 'Nome', 'globale', NULL)"} << "globale";
    QTest::newRow("user row only") << QStringList{"(1, 'Nome', 'utente', 5)"} << "";
    QTest::newRow("other name") << QStringList{"(1, 'NomeAltro', 'x', NULL)"} << "";
    QTest::newRow("name differs in case") << QStringList{"(1, 'NOME', 'x', NULL)"} << "";
}

void SettingsTableTest::readsTheGlobalRowOnly()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, expected);
    for (const QString& row : rows)
        ExecSql(*database, {"INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES " + row});
    QCOMPARE(ReadSetting(*database, "Nome"), expected);
}

void SettingsTableTest::readsTheFirstOfTwoGlobalRows()
{
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'Nome', 'primo', NULL)",
                        "INSERT INTO TABX VALUES (2, 'Nome', 'secondo', NULL)"});
    const QString first = ReadSetting(*database, "Nome");
    QVERIFY2(first == "primo" || first == "secondo", qPrintable(first));
    // The same row the server delivers first to any client for the same lookup.
    QVERIFY(server->querySql(databasePath, "SELECT FIRST 1 TESTO FROM TABX WHERE NOME = 'Nome' AND UTENTE IS NULL;")
                .contains(first));
}

void SettingsTableTest::updatesEveryGlobalRowOfTheName()
{
    ExecSql(*database,
            {"INSERT INTO TABX VALUES (1, 'Nome', 'a', NULL)", "INSERT INTO TABX VALUES (2, 'Nome', NULL, NULL)",
             "INSERT INTO TABX VALUES (3, 'Nome', 'u', 7)", "INSERT INTO TABX VALUES (4, 'Altro', 'b', NULL)"});
    WriteSetting(*database, "Nome", "nuovo");
    QCOMPARE(ReadTabx(*database), (QList<TabxRow>{Global(1, "Nome", "nuovo"), Global(2, "Nome", "nuovo"),
                                                  TabxRow{3, "Nome", "u", 7}, Global(4, "Altro", "b")}));
}

void SettingsTableTest::insertsWithTheNextCodeCountingUserRows()
{
    ExecSql(*database,
            {"INSERT INTO TABX VALUES (3, 'Altro', 'b', NULL)", "INSERT INTO TABX VALUES (9, 'Nome', 'u', 7)"});
    WriteSetting(*database, "Nome", "globale");
    WriteSetting(*database, "Terzo", "t");
    QCOMPARE(ReadTabx(*database), (QList<TabxRow>{Global(3, "Altro", "b"), TabxRow{9, "Nome", "u", 7},
                                                  Global(10, "Nome", "globale"), Global(11, "Terzo", "t")}));
    // Writing the value already stored still updates, and adds nothing.
    WriteSetting(*database, "Nome", "globale");
    QCOMPARE(ReadTabx(*database).size(), 4);
}

void SettingsTableTest::writesTheEmptyTextAsEmptyNotNull()
{
    WriteSetting(*database, "Nome", "");
    QCOMPARE(ReadTabx(*database), QList<TabxRow>{Global(1, "Nome", "")});
}

void SettingsTableTest::storesMetacharactersAndAccentsExactly()
{
    const QString text = "'; DROP TABLE TABX; -- \"x\" :NOME ? % _ \\ città perché € Œ ™";
    WriteSetting(*database, "Nome'; --", text);
    QCOMPARE(ReadSetting(*database, "Nome'; --"), text);
    QCOMPARE(ReadTabx(*database), QList<TabxRow>{Global(1, "Nome'; --", text)});
    // Stored as code page 1252 bytes: "à" is one byte.
    QVERIFY(
        server->querySql(databasePath, "SELECT OCTET_LENGTH(TESTO) FROM TABX;").contains(QString::number(text.size())));
}

void SettingsTableTest::refusesATooLongTextAndStoresNothing()
{
    const QString narrow = server->createDatabase("narrow.fdb", "CREATE TABLE TABX (CODICE INTEGER, NOME VARCHAR(100), "
                                                                "TESTO VARCHAR(10), UTENTE INTEGER);");
    auto narrowDatabase = Connect(*server, narrow);
    ExecSql(*narrowDatabase, {"INSERT INTO TABX VALUES (1, 'Nome', 'vecchio', NULL)"});
    const QStringList names = {"Nome", "Nuovo"}; // an update and an insert
    for (const QString& name : names) {
        try {
            WriteSetting(*narrowDatabase, name, "undici byte");
            QFAIL("an eleven-byte text went into a ten-byte column");
        } catch (const ibx::EIBError& failure) {
            QCOMPARE(failure.message(),
                     QString("Trying to store a string of length 11 into a field that can only contain 10"));
        }
    }
    QCOMPARE(ReadTabx(*narrowDatabase), QList<TabxRow>{Global(1, "Nome", "vecchio")});
}

void SettingsTableTest::refusesUnrepresentableCharactersBeforeSending()
{
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'Nome', 'vecchio', NULL)"});
    try {
        WriteSetting(*database, "Nome", "https://example.org/✓/日本");
        QFAIL("an unrepresentable text was written");
    } catch (const Exception& failure) {
        QCOMPARE(FailureMessage(failure),
                 QString("Il testo dell'impostazione Nome contiene caratteri non rappresentabili: ✓日本"));
    }
    QCOMPARE(ReadTabx(*database), QList<TabxRow>{Global(1, "Nome", "vecchio")});
}

void SettingsTableTest::rollsBackWhenTheServerRefusesTheWrite()
{
    // No key: two rows of one name are possible, and a check refuses one text.
    const QString guarded = server->createDatabase(
        "guarded.fdb",
        "CREATE TABLE TABX (CODICE INTEGER, NOME VARCHAR(100), TESTO VARCHAR(100) CHECK (TESTO <> 'vietato'), "
        "UTENTE INTEGER);");
    auto guardedDatabase = Connect(*server, guarded);
    ExecSql(*guardedDatabase, {"INSERT INTO TABX VALUES (1, 'Nome', 'a', NULL)"});
    QVERIFY_THROWS_EXCEPTION(ibx::EIBError, WriteSetting(*guardedDatabase, "Nome", "vietato"));
    QVERIFY_THROWS_EXCEPTION(ibx::EIBError, WriteSetting(*guardedDatabase, "Nuovo", "vietato"));
    QCOMPARE(ReadTabx(*guardedDatabase), QList<TabxRow>{Global(1, "Nome", "a")});
    // The connection stays usable: nothing was left open.
    WriteSetting(*guardedDatabase, "Nome", "b");
    QCOMPARE(ReadSetting(*guardedDatabase, "Nome"), QString("b"));
    QCOMPARE(server
                 ->querySql(guarded, "SELECT COUNT(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON "
                                     "A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID WHERE A.MON$ATTACHMENT_ID <> "
                                     "CURRENT_CONNECTION AND A.MON$SYSTEM_FLAG = 0;")
                 .contains(QRegularExpression("\\b0\\b")),
             true);
}

QTEST_GUILESS_MAIN(SettingsTableTest)
#include "settings_table_test.moc"
