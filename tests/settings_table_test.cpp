// Reading and writing one global setting of TABX on the private server.

#include "support/Connections.h"
#include "support/FailureOf.h"
#include "support/FirebirdServer.h"
#include "support/Tabx.h"

#include "dialog/Exception.h"
#include "dialog/SettingsTable.h"

#include "ibx/EIBError.h"

#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"

#include <QScopeGuard>
#include <QTest>

#include <thread>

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
    void executesTheUpdateEvenForTheStoredText_data();
    void executesTheUpdateEvenForTheStoredText();
    void statementReachesTheServerWithEveryLineEndedByCrLf();

private:
    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
    std::unique_ptr<ibx::TIBDatabase> database;
    QString countedPath; // TABX whose trigger counts the rows every UPDATE touches
};

void SettingsTableTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    databasePath = server->createDatabase("settings.fdb", RecommendedSchema());
    database = Connect(*server, databasePath);
    countedPath = server->createDatabase("counted.fdb", RecommendedSchema() + R"(
CREATE TABLE AGGIORNAMENTI (N INTEGER);
INSERT INTO AGGIORNAMENTI VALUES (0);
COMMIT;
SET TERM ^;
CREATE TRIGGER TABX_CONTA FOR TABX AFTER UPDATE AS
BEGIN
  UPDATE AGGIORNAMENTI SET N = N + 1;
END^
SET TERM ;^
)");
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
        QCOMPARE(FailureOf<ibx::EIBError>([&] { WriteSetting(*narrowDatabase, name, "undici byte"); }),
                 QString("Trying to store a string of length 11 into a field that can only contain 10"));
    }
    QCOMPARE(ReadTabx(*narrowDatabase), QList<TabxRow>{Global(1, "Nome", "vecchio")});
}

void SettingsTableTest::refusesUnrepresentableCharactersBeforeSending()
{
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'Nome', 'vecchio', NULL)"});
    QCOMPARE(FailureOf<Exception>([&] { WriteSetting(*database, "Nome", "https://example.org/✓/日本"); }),
             QString("Il testo dell'impostazione Nome contiene caratteri non rappresentabili: ✓日本"));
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

void SettingsTableTest::executesTheUpdateEvenForTheStoredText_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("updated"); // rows the UPDATE touched, as the trigger counted them
    QTest::newRow("the stored text again") << QStringList{"(1, 'Nome', 'uguale', NULL)"} << "uguale" << qint64(1);
    QTest::newRow("a new text") << QStringList{"(1, 'Nome', 'vecchio', NULL)"} << "nuovo" << qint64(1);
    QTest::newRow("the empty text over NULL") << QStringList{"(1, 'Nome', NULL, NULL)"} << "" << qint64(1);
    QTest::newRow("two global rows holding the text")
        << QStringList{"(1, 'Nome', 'uguale', NULL)", "(2, 'Nome', 'uguale', NULL)"} << "uguale" << qint64(2);
    QTest::newRow("no row: an insert, no update") << QStringList{} << "nuovo" << qint64(0);
}

void SettingsTableTest::executesTheUpdateEvenForTheStoredText()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    QFETCH(qint64, updated);
    auto counted = Connect(*server, countedPath);
    ExecSql(*counted, {"DELETE FROM TABX", "UPDATE AGGIORNAMENTI SET N = 0"});
    for (const QString& row : rows)
        ExecSql(*counted, {"INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES " + row});

    WriteSetting(*counted, "Nome", text);

    QCOMPARE(QueryScalar<qint64>(*counted, "SELECT N AS V FROM AGGIORNAMENTI"), std::optional<qint64>(updated));
    QCOMPARE(ReadSetting(*counted, "Nome"), text);
}

void SettingsTableTest::statementReachesTheServerWithEveryLineEndedByCrLf()
{
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'Nome', 'vecchio', NULL)"});
    // Another attachment holds the row, so the write's UPDATE waits in the server,
    // where the monitoring tables show its text as it arrived.
    auto holder = Connect(*server, databasePath);
    auto hold = std::make_unique<ibx::TIBTransaction>(*holder);
    hold->start();
    {
        ibx::TIBQuery lock(*holder, *hold);
        lock.setSQL({"UPDATE TABX SET TESTO = 'trattenuto' WHERE CODICE = 1"});
        lock.execSQL();
    }
    auto writer = Connect(*server, databasePath);
    const qint64 writerId = QueryScalar<qint64>(*writer, "SELECT CURRENT_CONNECTION AS V FROM RDB$DATABASE").value();
    QString failure;
    std::thread write([&] { failure = FailureOf([&] { WriteSetting(*writer, "Nome", "nuovo"); }); });
    // On every path out: the row is let go first, so the write can end and be joined.
    const auto release = qScopeGuard([&] {
        hold.reset();
        if (write.joinable())
            write.join();
    });

    const QString waiting = QString("SELECT MAX(CAST(MON$SQL_TEXT AS VARCHAR(200))) AS V FROM MON$STATEMENTS "
                                    "WHERE MON$ATTACHMENT_ID = %1 AND MON$STATE = 1")
                                .arg(writerId);
    QString text;
    QTRY_VERIFY_WITH_TIMEOUT(!(text = QueryScalar<QString>(*database, waiting).value_or(QString())).isEmpty(), 60'000);
    QCOMPARE(text, QString("UPDATE TABX SET TESTO = ?\r\nWHERE (NOME = ?)\r\nAND (UTENTE IS NULL)\r\n"));

    hold.reset();
    write.join();
    QCOMPARE(failure, QString());
    QCOMPARE(ReadTabx(*database), QList<TabxRow>{Global(1, "Nome", "nuovo")});
}

QTEST_GUILESS_MAIN(SettingsTableTest)
#include "settings_table_test.moc"
