// Reading and writing one global setting of TABX on the private server.

#include "support/Connections.h"
#include "support/FailureOf.h"
#include "support/FirebirdServer.h"
#include "support/Tabx.h"

#include "common/Exception.h"
#include "storage/SettingsTable.h"

#include "ibx/EIBError.h"

#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"

#include <QScopeGuard>
#include <QTest>

#include <optional>
#include <thread>

namespace {

// What a sequence of settings does on a connection of its own.
enum class Sequence { Load, SaveByUpdate, SaveByInsert, SaveFailingOnTheThird, OneRead, OneWrite };

// No key, so two rows of one name are possible; a check makes the server refuse one text.
const char* const GuardedSchema = "CREATE TABLE TABX (CODICE INTEGER, NOME VARCHAR(100), "
                                  "TESTO VARCHAR(100) CHECK (TESTO <> 'vietato'), UTENTE INTEGER);";

} // namespace

// Lets Sequence travel in a QVariant, as a test data column needs. It stands outside the unnamed
// namespace because the macro specialises a Qt template, which has to be done at global scope.
Q_DECLARE_METATYPE(Sequence)

class SettingsTableTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and again before each row of a data table,
    // whereas initTestCase and cleanupTestCase run once around them all. A test can therefore
    // count on an empty TABX in the shared database.
    void init();
    void cleanupTestCase();

    // Qt Test pairs a slot with the one of the same name ending in _data, and runs it once per row
    // that the latter adds. Renaming one without the other breaks the pair.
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
    void sequencesReuseTheirStatementsForEverySetting();
    void aWriterGoesOnAfterTheServerRefusesASetting();
    void freesEveryStatementOnTheServer_data();
    void freesEveryStatementOnTheServer();

private:
    int preparedSettingsStatements();

    // Declared before the connection, so that members destroyed in reverse order also let the
    // connection go before its server, as cleanupTestCase does explicitly.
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
    // The trigger fires once per updated row, so an UPDATE touching two rows adds 2 to N, while
    // inserts and deletes leave it alone. SET TERM moves the script's terminator to ^ so that the
    // semicolons inside the trigger body do not end the statement.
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
    // Empties only the shared database. A test working on another one, such as the one at
    // countedPath, has to clear it itself or create it anew.
    ExecSql(*database, {"DELETE FROM TABX"});
}

void SettingsTableTest::cleanupTestCase()
{
    // The connection is closed while the server it is attached to still exists.
    database.reset();
    server.reset();
}

void SettingsTableTest::readsTheGlobalRowOnly_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no row") << QStringList{} << "";
    // A NULL text reads the same as a missing row: both give the empty string, so ReadSetting
    // cannot be used to tell them apart.
    QTest::newRow("NULL text") << QStringList{"(1, 'Nome', NULL, NULL)"} << "";
    QTest::newRow("global row") << QStringList{"(1, 'Nome', 'valore', NULL)"} << "valore";
    // The user row has the lower code and is inserted first, so a lookup that forgot to filter on
    // UTENTE would be likely to pick "utente" and show up here.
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
    // Each entry is a parenthesised value list in the order CODICE, NOME, TESTO, UTENTE. With an
    // empty list nothing is inserted and the read meets an empty table.
    for (const QString& row : rows)
        ExecSql(*database, {"INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES " + row});
    QCOMPARE(ReadSetting(*database, "Nome"), expected);
}

void SettingsTableTest::readsTheFirstOfTwoGlobalRows()
{
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'Nome', 'primo', NULL)",
                        "INSERT INTO TABX VALUES (2, 'Nome', 'secondo', NULL)"});
    const QString first = ReadSetting(*database, "Nome");
    // SQL promises no order without ORDER BY, so either text is acceptable here; the check that
    // follows ties the result to the row the server itself delivers first.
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
    // Rows 1 and 2 both change, the one holding NULL included. Row 3 has the name but belongs to
    // user 7, and row 4 is global but has another name, so both must stay as they were.
    WriteSetting(*database, "Nome", "nuovo");
    QCOMPARE(ReadTabx(*database), (QList<TabxRow>{Global(1, "Nome", "nuovo"), Global(2, "Nome", "nuovo"),
                                                  TabxRow{3, "Nome", "u", 7}, Global(4, "Altro", "b")}));
}

void SettingsTableTest::insertsWithTheNextCodeCountingUserRows()
{
    ExecSql(*database,
            {"INSERT INTO TABX VALUES (3, 'Altro', 'b', NULL)", "INSERT INTO TABX VALUES (9, 'Nome', 'u', 7)"});
    // User 7's row does not count as an existing global "Nome", so this inserts. Its code does
    // count, though: the highest is 9, so the new row gets 10 and "Terzo" after it gets 11.
    // Numbering over global rows alone would give 4.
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
    // Checked through the table rows, since ReadSetting returns an empty string for NULL too. The
    // code is 1 because the table was empty: the highest code counts as 0, plus 1.
    QCOMPARE(ReadTabx(*database), QList<TabxRow>{Global(1, "Nome", "")});
}

void SettingsTableTest::storesMetacharactersAndAccentsExactly()
{
    // Mixes SQL quoting, comment, parameter and wildcard characters with accents. Each character
    // is one UTF-16 unit and one byte in code page 1252, so text.size() doubles as the expected
    // byte count below; in UTF-8 "à" would take two bytes and "€" three.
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
        // "undici byte" is 11 characters against a column of 10. "Nome" exists and goes through
        // the update, "Nuovo" does not and goes through the insert; both must fail alike, without
        // cutting the text to fit.
        QCOMPARE(FailureOf<ibx::EIBError>([&] { WriteSetting(*narrowDatabase, name, "undici byte"); }),
                 QString("Trying to store a string of length 11 into a field that can only contain 10"));
    }
    QCOMPARE(ReadTabx(*narrowDatabase), QList<TabxRow>{Global(1, "Nome", "vecchio")});
}

void SettingsTableTest::refusesUnrepresentableCharactersBeforeSending()
{
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'Nome', 'vecchio', NULL)"});
    // The message lists just the offending characters, in their order in the text: the slash
    // between ✓ and 日本 is representable and so is left out.
    QCOMPARE(FailureOf<Exception>([&] { WriteSetting(*database, "Nome", "https://example.org/✓/日本"); }),
             QString("Il testo dell'impostazione Nome contiene caratteri non rappresentabili: ✓日本"));
    QCOMPARE(ReadTabx(*database), QList<TabxRow>{Global(1, "Nome", "vecchio")});
}

void SettingsTableTest::rollsBackWhenTheServerRefusesTheWrite()
{
    const QString guarded = server->createDatabase("guarded.fdb", GuardedSchema);
    auto guardedDatabase = Connect(*server, guarded);
    ExecSql(*guardedDatabase, {"INSERT INTO TABX VALUES (1, 'Nome', 'a', NULL)"});
    // The row exists, so this refusal comes from the update; the next one, for a name not in the
    // table, comes from the insert.
    QVERIFY_THROWS_EXCEPTION(ibx::EIBError, WriteSetting(*guardedDatabase, "Nome", "vietato"));
    QVERIFY_THROWS_EXCEPTION(ibx::EIBError, WriteSetting(*guardedDatabase, "Nuovo", "vietato"));
    QCOMPARE(ReadTabx(*guardedDatabase), QList<TabxRow>{Global(1, "Nome", "a")});
    // The connection stays usable: nothing was left open.
    WriteSetting(*guardedDatabase, "Nome", "b");
    QCOMPARE(ReadSetting(*guardedDatabase, "Nome"), QString("b"));
    // Counts the transactions still open on attachments other than isql's own and the server's
    // system ones. The word boundaries in the pattern accept a lone 0 but not the 0 in 10.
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
    // The counter can be zeroed before the rows go in, because inserting them does not fire the
    // AFTER UPDATE trigger. What it holds after the write therefore comes from the write alone.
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
        // The braces end the query but not its transaction, and it is the open transaction that
        // keeps the row held.
        ibx::TIBQuery lock(*holder, *hold);
        lock.setSQL({"UPDATE TABX SET TESTO = 'trattenuto' WHERE CODICE = 1"});
        lock.execSQL();
    }
    auto writer = Connect(*server, databasePath);
    // Read before the thread starts, since from then on the connection is in use there.
    // RDB$DATABASE has exactly one row, which makes it a handy source for a single value.
    const qint64 writerId = QueryScalar<qint64>(*writer, "SELECT CURRENT_CONNECTION AS V FROM RDB$DATABASE").value();
    QString failure;
    // The failure is brought back as text because an exception leaving a std::thread would
    // terminate the process. Until the join, neither the string nor the writer's connection may be
    // touched from here.
    std::thread write([&] { failure = FailureOf([&] { WriteSetting(*writer, "Nome", "nuovo"); }); });
    // On every path out: the row is let go first, so the write can end and be joined.
    const auto release = qScopeGuard([&] {
        hold.reset();
        if (write.joinable())
            write.join();
    });

    // MON$STATE 1 means the statement is active. MAX yields one row even when nothing matches,
    // with NULL in it, which the polling below turns into an empty string and tries again.
    const QString waiting = QString("SELECT MAX(CAST(MON$SQL_TEXT AS VARCHAR(200))) AS V FROM MON$STATEMENTS "
                                    "WHERE MON$ATTACHMENT_ID = %1 AND MON$STATE = 1")
                                .arg(writerId);
    QString text;
    QTRY_VERIFY_WITH_TIMEOUT(!(text = QueryScalar<QString>(*database, waiting).value_or(QString())).isEmpty(), 60'000);
    QCOMPARE(text, QString("UPDATE TABX SET TESTO = ?\r\nWHERE (NOME = ?)\r\nAND (UTENTE IS NULL)\r\n"));

    // Must precede the join: the thread is waiting for this row, so joining first would wait on a
    // write that cannot go on.
    hold.reset();
    write.join();
    QCOMPARE(failure, QString());
    QCOMPARE(ReadTabx(*database), QList<TabxRow>{Global(1, "Nome", "nuovo")});
}

int SettingsTableTest::preparedSettingsStatements()
{
    // From isql's own attachment, which the count leaves out; the four statements
    // of the settings table, whoever prepared them.
    const QString count = server->querySql(
        databasePath, "SELECT 'N=' || COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                      "(MON$SQL_TEXT STARTING WITH 'SELECT TESTO FROM TABX' OR MON$SQL_TEXT STARTING WITH 'UPDATE "
                      "TABX SET TESTO' OR MON$SQL_TEXT STARTING WITH 'SELECT COALESCE(MAX(CODICE), 0) + 1' OR "
                      "MON$SQL_TEXT STARTING WITH 'INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE)');");
    const QRegularExpressionMatch number = QRegularExpression("N=(\\d+)").match(count);
    // Throws rather than returning 0, because 0 is a result that callers expect when every
    // statement has been freed.
    if (!number.hasMatch())
        throw std::runtime_error("no count from isql: " + count.toStdString());
    return number.captured(1).toInt();
}

void SettingsTableTest::sequencesReuseTheirStatementsForEverySetting()
{
    ExecSql(*database,
            {"INSERT INTO TABX VALUES (1, 'Primo', 'p', NULL)", "INSERT INTO TABX VALUES (2, 'Terzo', NULL, NULL)",
             "INSERT INTO TABX VALUES (7, 'Secondo', 'utente', 4)"});
    {
        // Updates and inserts in turn, with texts growing, shrinking and empty: every
        // statement runs again with values of other lengths than the last ones.
        TSettingsWriter writer(*database);
        writer.Write("Primo", "uno più lungo");
        writer.Write("Secondo", "2");
        writer.Write("Terzo", "");
        writer.Write("Quarto", "il quarto, il più lungo di tutti");
        writer.Write("Primo", "1");
        // Asked while the writer is alive. Five writes, three by update and two by insert, leave
        // four statements; preparing them anew for each setting without freeing them would leave
        // more.
        QCOMPARE(preparedSettingsStatements(), 4); // each prepared once, all still prepared
    }
    QCOMPARE(ReadTabx(*database),
             (QList<TabxRow>{Global(1, "Primo", "1"), Global(2, "Terzo", ""), TabxRow{7, "Secondo", "utente", 4},
                             Global(8, "Secondo", "2"), Global(9, "Quarto", "il quarto, il più lungo di tutti")}));
    TSettingsReader reader(*database);
    const QStringList names = {"Quarto", "Primo", "Nessuno", "Terzo", "Secondo"};
    QStringList texts;
    for (const QString& name : names)
        texts << reader.Read(name);
    QCOMPARE(texts, (QStringList{"il quarto, il più lungo di tutti", "1", "", "", "2"}));
    // One, not five: the writer's four went with its block, and the reader serves all five names,
    // the missing one included, with a single lookup.
    QCOMPARE(preparedSettingsStatements(), 1);
}

void SettingsTableTest::aWriterGoesOnAfterTheServerRefusesASetting()
{
    const QString guarded = server->createDatabase("guarded-sequence.fdb", GuardedSchema);
    auto guardedDatabase = Connect(*server, guarded);
    ExecSql(*guardedDatabase, {"INSERT INTO TABX VALUES (1, 'Nome', 'a', NULL)"});
    TSettingsWriter writer(*guardedDatabase);
    QVERIFY_THROWS_EXCEPTION(ibx::EIBError, writer.Write("Nome", "vietato"));  // by update
    QVERIFY_THROWS_EXCEPTION(ibx::EIBError, writer.Write("Nuovo", "vietato")); // by insert
    // The same writer goes on after both refusals. "Nuovo" then gets code 2, the highest being 1,
    // which shows that the refused insert left no row behind.
    writer.Write("Nome", "b");
    writer.Write("Nuovo", "n");
    QCOMPARE(ReadTabx(*guardedDatabase), (QList<TabxRow>{Global(1, "Nome", "b"), Global(2, "Nuovo", "n")}));
}

void SettingsTableTest::freesEveryStatementOnTheServer_data()
{
    QTest::addColumn<Sequence>("sequence");
    QTest::addColumn<int>("preparedWhileAlive"); // -1: the sequence is one call
    QTest::newRow("load") << Sequence::Load << 1;
    // An update leaves two statements prepared and an insert three, while the mixed sequence above
    // leaves four, so one is shared by both ways of writing.
    QTest::newRow("save by update") << Sequence::SaveByUpdate << 2;
    QTest::newRow("save by insert") << Sequence::SaveByInsert << 3;
    QTest::newRow("save failing on the third setting") << Sequence::SaveFailingOnTheThird << 2;
    QTest::newRow("one read") << Sequence::OneRead << -1;
    QTest::newRow("one write") << Sequence::OneWrite << -1;
}

void SettingsTableTest::freesEveryStatementOnTheServer()
{
    QFETCH(Sequence, sequence);
    QFETCH(int, preparedWhileAlive);
    // Each text is the lower-case initial of its name, which lets the load case work out what to
    // expect from the name itself.
    ExecSql(*database,
            {"INSERT INTO TABX VALUES (1, 'Primo', 'p', NULL)", "INSERT INTO TABX VALUES (2, 'Secondo', 's', NULL)",
             "INSERT INTO TABX VALUES (3, 'Terzo', 't', NULL)"});
    const QStringList names = {"Primo", "Secondo", "Terzo"};
    // A connection of its own, as the dialog's: nothing else runs on it.
    auto connection = Connect(*server, databasePath);
    // The count covers every other attachment to this database, so it must start from zero for the
    // later figures to belong to this connection.
    QCOMPARE(preparedSettingsStatements(), 0);
    switch (sequence) {
    case Sequence::Load: {
        TSettingsReader reader(*connection);
        for (const QString& name : names)
            QCOMPARE(reader.Read(name), name.left(1).toLower());
        QCOMPARE(preparedSettingsStatements(), preparedWhileAlive);
        break;
    }
    case Sequence::SaveByUpdate:
    case Sequence::SaveByInsert:
    case Sequence::SaveFailingOnTheThird: {
        // With the table emptied, the three names are inserted with codes 1, 2 and 3. "Terzo" is
        // thus the third row in all the save cases, as the check by position below requires.
        if (sequence == Sequence::SaveByInsert)
            ExecSql(*database, {"DELETE FROM TABX"});
        TSettingsWriter writer(*connection);
        const bool failing = sequence == Sequence::SaveFailingOnTheThird;
        writer.Write(names[0], "a");
        writer.Write(names[1], "b");
        if (failing)
            QVERIFY_THROWS_EXCEPTION(ibx::EIBError, writer.Write(names[2], QString(1025, u'x')));
        else
            writer.Write(names[2], "c");
        QCOMPARE(preparedSettingsStatements(), preparedWhileAlive);
        QCOMPARE(ReadTabx(*database).value(2).testo, std::optional<QString>(failing ? "t" : "c"));
        break;
    }
    case Sequence::OneRead:
        QCOMPARE(ReadSetting(*connection, names[0]), QString("p"));
        break;
    case Sequence::OneWrite:
        WriteSetting(*connection, "Nuovo", "n");
        break;
    }
    // Gone on the server, not only in the client, while the connection stays open.
    QCOMPARE(preparedSettingsStatements(), 0);
    // Closing the connection would free its statements as well, so the zero above proves something
    // only if the connection is still open.
    QVERIFY(connection->connected());
}

// Runs on a QCoreApplication, so no display or platform plugin is needed. The .moc file is
// included after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(SettingsTableTest)
#include "settings_table_test.moc"
