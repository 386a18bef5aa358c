// The database client layer against the private server: connecting and its
// failures, statements with named parameters, texts through the server (the code
// page alone is code_page_test).

#include "support/ClosedLoopbackServer.h"
#include "support/Connections.h"
#include "support/FailureOf.h"
#include "support/FirebirdServer.h"

#include "common/Exception.h"
#include "ibx/CharacterSet.h"
#include "ibx/CodePage.h"
#include "ibx/EIBError.h"
#include "ibx/NamedParameters.h"
#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"

#include <QTest>

using namespace ibx;

// The tests share one server and one database with an empty table T. Each opens its own
// connections and leaves no rows behind, so they can run singly or in another order.
class ClientLayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectsAndCloses();
    void refusedConnectionsCarryTheClientTexts_data();
    void refusedConnectionsCarryTheClientTexts();
    void refusesADatabaseNameTooLongForTheAttach_data();
    void refusesADatabaseNameTooLongForTheAttach();
    void loadsTheFirstLibraryThatServes_data();
    void loadsTheFirstLibraryThatServes();
    void replacesNamedParameters_data();
    void replacesNamedParameters();
    void bindsParametersByNameAndReadsNullAsNullopt();
    void fetchesNothingWithoutAnOpenCursor();
    void refusesATooLongTextBeforeSending();
    void reexecutesWithTheDescribedTypes_data();
    void reexecutesWithTheDescribedTypes();
    void everyByteSurvivesTheServer();
    void singleByteSetsReadAsTheServerReadsThem();
    void serverFailureCarriesTheInterpretedLines();

private:
    // Gives the failure's text, or "connected", so that successes and refusals can stand in the
    // same column of a data table.
    QString errorOf(const QString& databaseName, const QString& password,
                    const QStringList& libraries = ibx::ClientLibrary::defaultFileNames());

    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
};

void ClientLayerTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    // The five characters of S are what the too-long texts below are measured against.
    databasePath = server->createDatabase("client.fdb", "CREATE TABLE T (A INTEGER, S VARCHAR(5));");
}

void ClientLayerTest::cleanupTestCase()
{
    server.reset();
}

void ClientLayerTest::connectsAndCloses()
{
    auto database = Connect(*server, databasePath);
    QVERIFY(database->connected());
    // Dialect 3 makes double quotes delimit identifiers, where dialect 1 takes them for strings.
    QCOMPARE(database->sqlDialect(), 3);
    database->close();
    QVERIFY(!database->connected());
}

// Opens a new TIBDatabase on each call, so no earlier login or loaded library choice is carried
// over. An exception that is not an EIBError passes through and fails the test.
QString ClientLayerTest::errorOf(const QString& databaseName, const QString& password, const QStringList& libraries)
{
    TIBDatabase database(libraries);
    database.setDatabaseName(databaseName);
    database.setUserName("SYSDBA");
    database.setPassword(password);
    try {
        database.open();
    } catch (const EIBError& failure) {
        return FailureMessage(failure);
    }
    // Reached when open did not throw; the connection ends with the local object.
    return "connected";
}

// An empty target stands for the real database. The texts are compared whole, with the CR LF that
// separates the client's lines.
void ClientLayerTest::refusedConnectionsCarryTheClientTexts_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("wrongPassword");
    QTest::addColumn<QString>("expected");

    QTest::newRow("refused login") << "" << true
                                   << "Your user name and password are not defined. Ask your database administrator "
                                      "to set up a Firebird login.";
    // The alias has no server part; the test puts the private server in front, so the refusal
    // comes from a server that was reached.
    QTest::newRow("unknown alias") << "nosuchalias" << false
                                   << "I/O error during \"open\" operation for file \"nosuchalias\"\r\n"
                                      "Error while trying to open file\r\nNo such file or directory";
    QTest::newRow("closed port") << ClosedLoopbackServer() + ":x" << false
                                 << QString("Unable to complete network request to host \"127.0.0.1\".\r\n"
                                            "Failed to establish a connection.");
}

void ClientLayerTest::refusedConnectionsCarryTheClientTexts()
{
    QFETCH(QString, target);
    QFETCH(bool, wrongPassword);
    QFETCH(QString, expected);
    // A slash marks a target that already names its server and is taken as it is. Otherwise the
    // private server is put before it: "nosuchalias" becomes the server, a colon and
    // "nosuchalias".
    const QString name = target.isEmpty()       ? server->server() + ':' + databasePath
                         : target.contains('/') ? target
                                                : server->server() + ':' + target;
    const QString message = errorOf(name, wrongPassword ? "wrong" : server->password());
    QCOMPARE(message, expected);
    // Matters in the rows that log in with the real password; the refused login sends "wrong"
    // instead.
    QVERIFY(!message.contains(server->password()));
}

void ClientLayerTest::refusesADatabaseNameTooLongForTheAttach_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("outcome"); // empty: the server's own refusal
    // Wrapped to 16 bits, this length is the real database's name alone.
    const qsizetype wrapping = 65536 + (server->server() + ':' + databasePath).size();
    // Were the real name 40 bytes long, this would be 65576, and 65576 - 65536 = 40. A length cut
    // to 16 bits would thus connect to the real database and give "connected" instead of the
    // refusal.
    QTest::newRow("a length that wraps to the real name's")
        << wrapping << QString("Nome del database troppo lungo (%1 byte, al massimo 32767)").arg(wrapping);
    // 32767 is the largest signed 16-bit value, so together with the next row this pins the limit
    // from both sides.
    QTest::newRow("one byte past the limit")
        << qsizetype(32768) << "Nome del database troppo lungo (32768 byte, al massimo 32767)";
    QTest::newRow("at the limit: sent, and refused by the server") << qsizetype(32767) << "";
}

// The real database's name, then a folder name of x's up to the length.
void ClientLayerTest::refusesADatabaseNameTooLongForTheAttach()
{
    QFETCH(qsizetype, length);
    QFETCH(QString, outcome);
    const QString real = server->server() + ':' + databasePath;
    // The slash takes one byte, hence the - 1: with a real name of 40 bytes and a length of 32767,
    // 32726 x's follow, and 40 + 1 + 32726 = 32767. The characters added are ASCII, so size and
    // byte count grow alike.
    const QString name = real + '/' + QString(length - real.size() - 1, u'x');
    QCOMPARE(name.size(), length);
    const QString message = errorOf(name, server->password());
    if (outcome.isEmpty()) {
        // The server's wording is left open here; the text just has to be a failure, and not the
        // client layer's own refusal.
        QVERIFY2(message != "connected" && !message.startsWith("Nome del database troppo lungo"), qPrintable(message));
        QVERIFY(message.contains("xxxx")); // the server was asked for the whole name
    } else {
        QCOMPARE(message, outcome);
    }
}

// A list is tried in order until one library serves. When none does, the text names the first of
// the list, whatever went wrong with the others.
void ClientLayerTest::loadsTheFirstLibraryThatServes_data()
{
    QTest::addColumn<QStringList>("libraries");
    QTest::addColumn<QString>("outcome");
    const QString notFound("InterBase library libnosuchclient.so.2 not found in the path. Please "
                           "install InterBase to use this functionality");
    QTest::newRow("the platform's own") << ibx::ClientLibrary::defaultFileNames() << "connected";
    QTest::newRow("one, missing") << QStringList{"libnosuchclient.so.2"} << notFound;
    QTest::newRow("none loads: the first is named")
        << QStringList{"libnosuchclient.so.2", "libnoclientatall.so.2"} << notFound;
    QTest::newRow("the first missing, the second loads")
        << QStringList{"libnosuchclient.so.2", "libfbclient.so.2"} << "connected";
    // A library that loads but is no client (it lacks every isc_* function) gives way.
    QTest::newRow("the first lacks the functions, the second serves")
        << QStringList{"libz.so.1", "libfbclient.so.2"} << "connected";
    // A library that loads but lacks the functions is reported in the same words as one that is
    // missing.
    QTest::newRow("only one that lacks the functions: it is named")
        << QStringList{"libz.so.1"}
        << "InterBase library libz.so.1 not found in the path. Please install InterBase to use this functionality";
}

void ClientLayerTest::loadsTheFirstLibraryThatServes()
{
    QFETCH(QStringList, libraries);
    QFETCH(QString, outcome);
    // Name and password are the right ones, so a failure can come from the library list alone.
    QCOMPARE(errorOf(server->server() + ':' + databasePath, server->password(), libraries), outcome);
}

// The names are expected in upper case, one for each question mark and in the same order: ":A ...
// :s" gives A, S.
void ClientLayerTest::replacesNamedParameters_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("in order") << "UPDATE T SET A = :A WHERE S = :s"
                              << "UPDATE T SET A = ? WHERE S = ?" << QStringList{"A", "S"};
    // A repeated name is listed once per place, so that one value set by name can fill both
    // question marks.
    QTest::newRow("repeated name") << ":X + :x"
                                   << "? + ?" << QStringList{"X", "X"};
    // The colon inside the literal is text. Replacing it would change the value and leave one
    // question mark too many for the names.
    QTest::newRow("string literal kept") << "SELECT ':A' FROM T WHERE S = :B"
                                         << "SELECT ':A' FROM T WHERE S = ?" << QStringList{"B"};
    QTest::newRow("quoted identifier kept") << "SELECT \"a:b\" FROM T"
                                            << "SELECT \"a:b\" FROM T" << QStringList{};
    // Both comment forms are skipped, and the scan must resume after each: the line comment ends
    // at the line break, the block at its closing mark, and :C is still found.
    QTest::newRow("comments kept") << "-- :A\n/* :B */ :C"
                                   << "-- :A\n/* :B */ ?" << QStringList{"C"};
    // A colon starts a parameter just when a name follows it directly; one before a space or at
    // the end stays.
    QTest::newRow("lone colon") << "a : b :"
                                << "a : b :" << QStringList{};
    // A literal that is never closed runs to the end of the statement, so :A belongs to it. The
    // text goes on unchanged, and the server can report the error.
    QTest::newRow("unterminated literal") << "'abc :A"
                                          << "'abc :A" << QStringList{};
}

void ClientLayerTest::replacesNamedParameters()
{
    QFETCH(QString, statement);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    const TPositionalStatement result = replaceNamedParameters(statement);
    QCOMPARE(result.text, text);
    QCOMPARE(result.parameterNames, names);
}

// Reuses one query object for several statements, so it also checks that setSQL leaves nothing of
// the statement before it.
void ClientLayerTest::bindsParametersByNameAndReadsNullAsNullopt()
{
    auto database = Connect(*server, databasePath);
    {
        // The inner block ends the transaction before the rows are counted from outside it.
        TIBTransaction transaction(*database);
        TIBQuery query(*database, transaction);
        transaction.start();
        query.setSQL({"INSERT INTO T (S, A)", "VALUES (:S, :A)"});
        // Set in the opposite order to the statement and in lower case: the value must find its
        // place by name, without regard to case.
        query.setParam("a", qint64{41});
        query.setParam("S", QString("x'y"));
        query.execSQL();
        // S had a value in the statement before. Replacing the SQL must forget it, or this row
        // would store x'y instead of NULL.
        query.setSQL({"INSERT INTO T (S, A) VALUES (:S, 7)"});
        query.execSQL(); // S left unset: NULL
        query.setSQL({"SELECT A + 1 AS NEXT, S FROM T WHERE A = :A"});
        query.setParam("A", qint64{41});
        query.open();
        QVERIFY(!query.eof());
        // The stored 41 plus 1; the column is found by its alias, again in the other case.
        QCOMPARE(query.fieldAsInteger("next"), std::optional<qint64>(42));
        QCOMPARE(query.fieldAsText("S"), std::optional<QString>("x'y"));
        query.setSQL({"SELECT S FROM T WHERE A = 7"});
        query.open();
        // NULL reads as an empty optional, which differs from an optional holding an empty string.
        QCOMPARE(query.fieldAsText("S"), std::optional<QString>());
        query.setSQL({"SELECT S FROM T WHERE A = -1"});
        query.open();
        // With no matching row the query is at its end right after open, without a call to next.
        QVERIFY(query.eof());
        // The current statement has no parameters, so the unknown name is refused when it is set,
        // not when the statement runs.
        QVERIFY_THROWS_EXCEPTION(EIBError, query.setParam("NOSUCH", qint64{1}));
        query.close();
    } // the transaction rolls back as it dies
    // The word boundaries keep a count such as 10 or 20 from passing for 0.
    QVERIFY(server->querySql(databasePath, "SELECT COUNT(*) FROM T;").contains(QRegularExpression("\\b0\\b")));
}

// Calls next in three states without a cursor: before anything is prepared, after close, and after
// a commit. It must neither throw nor give a row, and leave eof true.
void ClientLayerTest::fetchesNothingWithoutAnOpenCursor()
{
    auto database = Connect(*server, databasePath);
    TIBTransaction transaction(*database);
    TIBQuery query(*database, transaction);
    query.setSQL({"SELECT 1 AS ONE FROM RDB$DATABASE"});
    query.next(); // never prepared
    QVERIFY(query.eof());
    transaction.start();
    query.open();
    QVERIFY(!query.eof());
    // Closing gives up the cursor but not the statement, which is opened again below without
    // another setSQL.
    query.close();
    query.next();
    QVERIFY(query.eof());
    query.open();
    transaction.commit(); // gives the cursor up
    query.next();
    QVERIFY(query.eof());
    // The statement runs again in the next transaction.
    transaction.start();
    // The SQL was set once at the start; neither close nor commit made it necessary to set it
    // again.
    query.open();
    QCOMPARE(query.fieldAsInteger("ONE"), std::optional<qint64>(1));
    transaction.commit();
}

void ClientLayerTest::refusesATooLongTextBeforeSending()
{
    auto database = Connect(*server, databasePath);
    TIBTransaction transaction(*database);
    TIBQuery query(*database, transaction);
    transaction.start();
    query.setSQL({"INSERT INTO T (S) VALUES (:S)"});
    // In UTF-8 the same text would be seven bytes, so the 6 in the expected message also shows
    // that the length is counted after conversion to the code page.
    query.setParam("S", QString("àbcdef")); // six bytes in code page 1252
    QCOMPARE(FailureOf<EIBError>([&] { query.execSQL(); }),
             QString("Trying to store a string of length 6 into a field that can only contain 5"));
}

// One execution of a prepared statement: the values bound and given back, or the
// refusal expected instead. An invalid QVariant is a parameter not set yet: NULL.
struct Execution {
    QVariant text;
    QVariant number;
    // Empty where the execution must succeed.
    QString refusal;
};
// Lets test rows hold these values, since QTest passes its columns through the meta-type system.
Q_DECLARE_METATYPE(Execution)
using Executions = QList<Execution>;

// In each row the executions run in order on one prepared statement. What is checked is that a
// value does not change the type or length with which the next one is bound.
void ClientLayerTest::reexecutesWithTheDescribedTypes_data()
{
    QTest::addColumn<Executions>("executions");
    const QVariant null;
    // If the first value's length became the parameter's, "abc" would be refused or cut after "a".
    // The empty text at the end must come back as empty, not as NULL.
    QTest::newRow("longer, then shorter text")
        << Executions{{"a", 1, {}}, {"abc", 1, {}}, {"abcde", 1, {}}, {"", 1, {}}};
    // The refusal stands in the middle so that the third execution proves the statement still
    // usable after it.
    QTest::newRow("too long after a short text")
        << Executions{{"a", 1, {}},
                      {"abcdef", 1, "Trying to store a string of length 6 into a field that can only contain 5"},
                      {"abc", 1, {}}};
    // NULL stands first because the test has no call that sets a parameter back to NULL; it merely
    // leaves it unset.
    QTest::newRow("NULL, then a value") << Executions{{null, null, {}}, {"abcde", 7, {}}, {"ab", 8, {}}};
    // Includes both ends of a 32-bit INTEGER. The LL is needed because 2147483648 does not fit an
    // int before the minus sign is applied.
    QTest::newRow("integer parameter") << Executions{
        {"x", 0, {}}, {"x", qint64{-2147483648LL}, {}}, {"x", 2147483647, {}}, {"xyz", 5, {}}};
}

void ClientLayerTest::reexecutesWithTheDescribedTypes()
{
    QFETCH(Executions, executions);
    auto database = Connect(*server, databasePath);
    TIBTransaction transaction(*database);
    TIBQuery query(*database, transaction);
    transaction.start();
    // A bare parameter in a select list has no type of its own. The casts give these VARCHAR(5)
    // and INTEGER, as the server then describes them.
    query.setSQL({"SELECT CAST(:S AS VARCHAR(5)) AS S, CAST(:A AS INTEGER) AS A FROM RDB$DATABASE"});
    for (const Execution& execution : executions) {
        if (execution.text.isValid())
            query.setParam("S", execution.text.toString());
        if (execution.number.isValid())
            query.setParam("A", execution.number.toLongLong());
        try {
            query.open();
            // Reached when the statement ran, which is wrong in a row that expects a refusal.
            QVERIFY2(execution.refusal.isEmpty(), "the too-long text was accepted");
        } catch (const EIBError& failure) {
            QCOMPARE(FailureMessage(failure), execution.refusal);
            // After a refusal no cursor is open, so there is nothing to read or close.
            continue;
        }
        QCOMPARE(query.fieldAsText("S"),
                 execution.text.isValid() ? std::optional(execution.text.toString()) : std::optional<QString>());
        QCOMPARE(query.fieldAsInteger("A"),
                 execution.number.isValid() ? std::optional(execution.number.toLongLong()) : std::optional<qint64>());
        // Ends this cursor before the loop opens the same statement again.
        query.close();
    }
}

void ClientLayerTest::everyByteSurvivesTheServer()
{
    // A NONE column gives back exactly the bytes it got (all but NUL).
    QByteArray bytes;
    // Starts at 1 and ends at 255: 255 bytes, within the 256 of the cast below.
    for (int byte = 1; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    // The bytes are decoded here and encoded again when bound, so the comparison holds if the two
    // directions are each other's inverse and the server alters nothing in between.
    const QString text = ibx::CodePage::decode(bytes);
    auto database = Connect(*server, databasePath);
    TIBTransaction transaction(*database);
    TIBQuery query(*database, transaction);
    transaction.start();
    query.setSQL({"SELECT CAST(:S AS VARCHAR(256)) AS S FROM RDB$DATABASE"});
    query.setParam("S", text);
    query.open();
    QCOMPARE(query.fieldAsText("S"), std::optional<QString>(text));
}

// Every single-byte set the server knows, byte by byte: the text the client layer
// reads for a column of that set is the one the server itself gives on converting it
// to UTF8, once the bytes the set leaves undefined are left out of both (the server
// makes them U+0000, or drops them; they read as U+FFFD here), and every defined byte
// is written back as itself. ASCII has no upper half (the
// server refuses its bytes 0x80 and up); NEXT and CYRL are refused, naming them.
void ClientLayerTest::singleByteSetsReadAsTheServerReadsThem()
{
    auto database = Connect(*server, databasePath);
    TIBTransaction transaction(*database);
    transaction.start();
    // Read completely before the comparison starts, so the catalogue's query is finished when the
    // others open.
    QList<std::pair<qint64, QString>> sets;
    {
        TIBQuery catalogue(*database, transaction);
        // Numbers 0 to 2 are NONE, OCTETS and ASCII, left out here. TRIM is needed because the
        // name column is padded with spaces, which would break the name comparison and the
        // statements built from it.
        catalogue.setSQL({"SELECT RDB$CHARACTER_SET_ID AS ID, TRIM(RDB$CHARACTER_SET_NAME) AS NAME",
                          "FROM RDB$CHARACTER_SETS WHERE RDB$BYTES_PER_CHARACTER = 1 AND RDB$CHARACTER_SET_ID > 2",
                          "ORDER BY RDB$CHARACTER_SET_ID"});
        for (catalogue.open(); !catalogue.eof(); catalogue.next())
            sets.append({*catalogue.fieldAsInteger("ID"), *catalogue.fieldAsText("NAME")});
    }
    // Without this, a catalogue query that found nothing would let the loop pass with no set
    // compared.
    QVERIFY(sets.size() > 30);
    QByteArray upperHalf;
    for (int byte = 0x80; byte < 0x100; ++byte)
        upperHalf += static_cast<char>(byte);
    // 128 bytes become 256 hexadecimal digits, so the literal x'...' fills the VARCHAR(128)
    // exactly.
    const QString bytes = QString::fromLatin1(upperHalf.toHex());
    QStringList refused;
    for (const auto& [id, name] : sets) {
        // Made from the number alone; the name it reports must then be the server's.
        const TCharacterSet characterSet(static_cast<int>(id));
        QCOMPARE(characterSet.name(), name);
        TIBQuery query(*database, transaction);
        query.setSQL({QString("SELECT CAST(x'%1' AS VARCHAR(128) CHARACTER SET %2) AS MINE,").arg(bytes, name),
                      QString("CAST(CAST(x'%1' AS VARCHAR(128) CHARACTER SET %2) AS VARCHAR(512) CHARACTER SET UTF8) "
                              "AS SERVERS FROM RDB$DATABASE")
                          .arg(bytes, name)});
        query.open();
        // Taken as raw bytes and decoded by Qt, so the expected text does not depend on the
        // decoding under test.
        const QString servers = QString::fromUtf8(*query.fieldAsBytes("SERVERS")).remove(QChar(0));
        try {
            const QString mine = *query.fieldAsText("MINE");
            // Removes from a copy: the loop below needs the replacement characters still in place
            // in mine.
            QVERIFY2(QString(mine).remove(QChar::ReplacementCharacter) == servers,
                     qPrintable(name + ": " + mine + " / " + servers));
            QString defined;
            QByteArray definedBytes;
            // One byte gives one character, and an undefined byte keeps its place as U+FFFD, so
            // the index is the same in both. Were 0x81 undefined, index 1 would be skipped and
            // index 2 would still pair with byte 0x82.
            for (qsizetype index = 0; index < mine.size(); ++index)
                if (mine[index] != QChar::ReplacementCharacter) {
                    defined += mine[index];
                    definedBytes += upperHalf[index];
                }
            // Undefined bytes are left out because several of them read as the same U+FFFD, which
            // cannot tell which byte it came from.
            QVERIFY2(characterSet.encode(defined) == definedBytes, qPrintable(name));
        } catch (const EIBError& failure) {
            // The space after the name keeps a longer name with the same beginning from matching.
            QVERIFY2(QString::fromStdString(failure.what()).startsWith("Il set di caratteri " + name + " "),
                     failure.what());
            refused << name;
        }
        // Runs for a refused set as well, since the cursor was opened before the text was read.
        query.close();
    }
    // In catalogue order, by number. A further refusal fails the test, and so does one of these
    // two being accepted.
    QCOMPARE(refused, (QStringList{"NEXT", "CYRL"}));
}

// Uses an unknown column, which the server refuses before there is a row to fetch.
void ClientLayerTest::serverFailureCarriesTheInterpretedLines()
{
    auto database = Connect(*server, databasePath);
    TIBTransaction transaction(*database);
    TIBQuery query(*database, transaction);
    transaction.start();
    query.setSQL({"SELECT NOSUCHCOLUMN FROM T"});
    const QString refusal = FailureOf<EIBError>([&] { query.open(); });
    // Compares the beginning only, so the lines that follow, with their details of the column and
    // its position, are left open.
    QVERIFY2(refusal.startsWith("Dynamic SQL Error\r\nSQL error code = -206\r\nColumn unknown\r\n"),
             qPrintable(refusal));
    // A refused statement does not end the transaction; the caller still decides between commit
    // and rollback.
    QVERIFY(transaction.inTransaction());
}

// These tests create no widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(ClientLayerTest)
#include "client_layer_test.moc"
