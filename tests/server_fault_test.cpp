// The program against a server that fails: stopped before the start, killed in the
// middle of a save, a database without TABX or with a TESTO too narrow for a text.
// Each fault is a real one on the private server; the dialog runs on the offscreen
// platform, and the start failures also run the real program.

#include "support/AwaitedSave.h"
#include "support/CatalogueControls.h"
#include "support/Connections.h"
#include "support/FailedStart.h"
#include "support/FailureOf.h"
#include "support/FirebirdServer.h"
#include "support/OffscreenProgram.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"

#include "dialog/SettingsCatalogue.h"
#include "dialog/UMain.h"

#include "ibx/EIBError.h"
#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"
#include "storage/SettingsTable.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <latch>
#include <stdexcept>
#include <thread>

namespace {

const QString Operator = "CORVELLA";
const QString OperatorPassword = "Guasto#42";
const QString SavePrefix = "Errore durante il salvataggio automatico:\r\n";
const QString StartPrefix = "Impossibile inizializzare Corvella:\r\n";

// The setting whose write the gate holds up: the fifth, so four are saved before it.
constexpr qsizetype GatedSetting = 4;

// Added to TABX as recommended: a gate. While another transaction holds the gate's
// row, writing the gated setting waits inside the server.
QString gateSchema()
{
    return QString(R"(
CREATE TABLE GATE (N INTEGER);
INSERT INTO GATE VALUES (0);
COMMIT;
SET TERM ^;
CREATE TRIGGER TABX_GATE FOR TABX BEFORE INSERT OR UPDATE AS
BEGIN
  IF (NEW.NOME = '%1') THEN UPDATE GATE SET N = N + 1;
END^
SET TERM ;^
GRANT ALL ON GATE TO TRIGGER TABX_GATE;
)")
        .arg(settingName(GatedSetting));
}

QString quoted(QString text)
{
    return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\'';
}

qint64 countOf(ibx::TIBDatabase& database, const QString& select)
{
    return QueryScalar<qint64>(database, select).value_or(-1);
}

// Holds the gate on an attachment of its own, in a thread of its own (the dialog's
// save must not wait for the test's thread), and kills the server by its pid once the gated
// write waits and the settings before it are committed. If that moment never comes it
// lets the gate go, so the save ends either way; failure() then says why.
class KillDuringGatedWrite {
public:
    KillDuringGatedWrite(FirebirdServer& server, const QString& databasePath)
        : FServer(server), FDatabasePath(databasePath), FThread([this] { run(); })
    {
        FGateHeld.wait();
    }
    ~KillDuringGatedWrite() { finish(); }

    // Empty once the server was killed as planned; read after the save returned.
    QString failure()
    {
        finish();
        return FFailure;
    }

private:
    void finish()
    {
        if (FThread.joinable())
            FThread.join();
    }

    void run()
    {
        bool gateHeld = false;
        try {
            auto database = Connect(FServer, FDatabasePath);
            ibx::TIBTransaction gate(*database);
            ibx::TIBQuery hold(*database, gate);
            gate.start();
            hold.setSQL({"UPDATE GATE SET N = N + 1"});
            hold.execSQL();
            gateHeld = true;
            FGateHeld.count_down();
            const QDeadlineTimer deadline(120'000); // a bound against hanging, no measure
            while (!gatedWriteWaits(*database)) {
                if (deadline.hasExpired())
                    throw std::runtime_error("the gated write never waited at the gate");
                QThread::msleep(20);
            }
            FServer.kill();
        } catch (const std::exception& failure) {
            FFailure = QString::fromUtf8(failure.what());
        }
        if (!gateHeld)
            FGateHeld.count_down();
    }

    // A fresh transaction each time: it takes a fresh snapshot of the monitoring tables.
    bool gatedWriteWaits(ibx::TIBDatabase& database)
    {
        QStringList savedBefore;
        for (qsizetype index = 0; index < GatedSetting; ++index)
            savedBefore
                << QString("(NOME = %1 AND TESTO = %2)").arg(quoted(settingName(index)), quoted(newText(index)));
        const qint64 waiting =
            countOf(database, QString("SELECT COUNT(*) AS V FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A "
                                      "ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID WHERE A.MON$USER = %1 "
                                      "AND S.MON$STATE = 1 AND (S.MON$SQL_TEXT STARTING WITH 'INSERT INTO TABX' "
                                      "OR S.MON$SQL_TEXT STARTING WITH 'UPDATE TABX')")
                                  .arg(quoted(Operator)));
        return waiting == 1 &&
               countOf(database, "SELECT COUNT(*) AS V FROM TABX WHERE " + savedBefore.join(" OR ")) == GatedSetting;
    }

    FirebirdServer& FServer;
    QString FDatabasePath;
    std::latch FGateHeld{1};
    QString FFailure;
    std::thread FThread;
};

} // namespace

class ServerFaultTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void failedStartReportsTheClientTextAndEndsWithOne_data();
    void failedStartReportsTheClientTextAndEndsWithOne();
    void serverKilledMidSaveKeepsExactlyWhatWasCommitted_data();
    void serverKilledMidSaveKeepsExactlyWhatWasCommitted();
    void tooNarrowTestoRefusesTheTextWhole_data();
    void tooNarrowTestoRefusesTheTextWhole();
    void refusedCloseAtTheEndIsReportedUnderTheProgramName();
    void refusedRollbackLeavesNoLocksBehind_data();
    void refusedRollbackLeavesNoLocksBehind();

private:
    QString argumentFor(const QString& server, const QString& databasePath) const;
    static void type(TfrmMain& dialog, qsizetype index, const QString& text);

    std::unique_ptr<FirebirdServer> server;
    QString gatedPath;
    QString withoutTabxPath;
};

void ServerFaultTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    server->createUser(Operator, OperatorPassword);
    gatedPath =
        server->createDatabase("gated.fdb", RecommendedSchema() + gateSchema() + "GRANT ALL ON TABX TO CORVELLA;");
    withoutTabxPath = server->createDatabase("without-tabx.fdb");
}

void ServerFaultTest::init()
{
    // A test that failed half-way may have left the server killed.
    if (!server->isRunning())
        server->restart();
}

void ServerFaultTest::cleanupTestCase()
{
    server.reset();
}

void ServerFaultTest::refusedCloseAtTheEndIsReportedUnderTheProgramName()
{
    StartedDialog dialog(argumentFor(server->server(), gatedPath), QStringList{CORVELLA_DETACH_REFUSING_CLIENT});
    QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join(u'\n')));
    dialog->findChild<QPushButton*>("ButtonAnnullaChiudi")->click();
    dialog.destroy();
    // Not the start's or the save's report: the plain one, under the program's name.
    QCOMPARE(dialog.reportTexts(),
             QStringList{"Corvella\ncannot disconnect database with open transactions (1 active)"});
    QCOMPARE(server->querySql(gatedPath, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = 'CORVELLA';"),
             QString("0"));
}

QString ServerFaultTest::argumentFor(const QString& serverName, const QString& databasePath) const
{
    return HostArgument(serverName, databasePath, Operator, OperatorPassword);
}

void ServerFaultTest::type(TfrmMain& dialog, qsizetype index, const QString& text)
{
    QWidget* widget = control(dialog, index);
    if (auto* list = qobject_cast<QComboBox*>(widget))
        list->setCurrentText(text);
    else
        qobject_cast<QLineEdit*>(widget)->setText(text);
}

void ServerFaultTest::failedStartReportsTheClientTextAndEndsWithOne_data()
{
    QTest::addColumn<bool>("serverStopped");
    QTest::addColumn<QString>("message");
    QTest::newRow("server stopped before the start")
        << true << "Unable to complete network request to host \"127.0.0.1\".\r\nFailed to establish a connection.";
    QTest::newRow("database without TABX")
        << false << "Dynamic SQL Error\r\nSQL error code = -204\r\nTable unknown\r\nTABX\r\nAt line 1, column 19";
}

void ServerFaultTest::failedStartReportsTheClientTextAndEndsWithOne()
{
    QFETCH(bool, serverStopped);
    QFETCH(QString, message);
    const QString argument = argumentFor(server->server(), withoutTabxPath);
    // Stopped right before the start, so that no other server can have taken its port.
    if (serverStopped)
        server->kill();
    const FailedStart start = StartBothWays({argument.toLocal8Bit()});
    const QStringList expected{"Error\n" + StartPrefix + message};
    QVERIFY(!start.dialogReady);
    QCOMPARE(start.dialogReports, expected);
    QCOMPARE(start.programReports, expected);
    QCOMPARE(start.programExitCode, 1);
    if (serverStopped)
        server->restart();
    // Nothing was created either: the database still has no table of its own.
    QCOMPARE(server->querySql(withoutTabxPath, "SELECT 'N=' || COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0;"),
             QString("N=0"));
}

void ServerFaultTest::serverKilledMidSaveKeepsExactlyWhatWasCommitted_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("first save into an empty table") << false;
    QTest::newRow("save over stored settings") << true;
}

void ServerFaultTest::serverKilledMidSaveKeepsExactlyWhatWasCommitted()
{
    QFETCH(bool, stored);
    QList<TabxRow> expected; // what must be committed after the fault
    {
        auto database = Connect(*server, gatedPath);
        ExecSql(*database, {"DELETE FROM TABX"});
        for (qsizetype index = 0; stored && index < qsizetype(SettingsCatalogue.size()); ++index)
            ExecSql(*database, {QString("INSERT INTO TABX VALUES (%1, %2, %3, NULL)")
                                    .arg(index + 1)
                                    .arg(quoted(settingName(index)), quoted(oldText(index)))});
        for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
            if (index < GatedSetting || stored)
                expected << Global(index + 1, settingName(index),
                                   index < GatedSetting ? newText(index) : oldText(index));
    }

    StartedDialog dialog(argumentFor(server->server(), gatedPath));
    QVERIFY(dialog.isOpen());
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
        type(*dialog, index, newText(index));

    {
        KillDuringGatedWrite fault(*server, gatedPath);
        dialog->findChild<QPushButton*>("btnChiudi")->click();
        QVERIFY2(fault.failure().isEmpty(), qPrintable(fault.failure()));
        QVERIFY(SaveEnded(*dialog));
    }
    QVERIFY(!server->isRunning());
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].text,
             SavePrefix + "Salvataggio di \"Porta per socket predefinita\" non riuscito, la connessione al server si è "
                          "interrotta: le impostazioni precedenti sono state salvate, le successive non sono state "
                          "tentate. Il prossimo salvataggio riapre la connessione e salva di nuovo tutte le "
                          "impostazioni.\r\nError reading data from the connection.");
    // The dialog stays open with the operator's texts, and still answers: another save
    // attaches again, which the server, still away, refuses.
    QVERIFY(dialog->isVisible());
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
        QCOMPARE(shown(*dialog, index), newText(index));
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 2);
    QCOMPARE(dialog.reports()[1].text,
             SavePrefix + "Riconnessione al server non riuscita: nessuna impostazione è stata salvata.\r\nUnable to "
                          "complete network request to host \"127.0.0.1\".\r\nFailed to establish a connection.");
    QVERIFY(dialog->isVisible());
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
        QCOMPARE(shown(*dialog, index), newText(index));

    server->restart();
    {
        auto database = Connect(*server, gatedPath);
        QCOMPARE(ReadTabx(*database), expected);
    }
    // With the server back, the next save attaches again and writes all twelve.
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    dialog.destroy();
    QCOMPARE(dialog.reports().size(), 2); // its end reports nothing

    StartedDialog reopened(argumentFor(server->server(), gatedPath));
    QVERIFY(reopened.isOpen());
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
        QCOMPARE(shown(*reopened, index), newText(index));
    auto database = Connect(*server, gatedPath);
    QList<TabxRow> saved;
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
        saved << Global(index + 1, settingName(index), newText(index));
    QCOMPARE(ReadTabx(*database), saved);
}

void ServerFaultTest::tooNarrowTestoRefusesTheTextWhole_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("message");
    // Twelve bytes as the client sees them: it refuses before sending.
    QTest::newRow("bytes counted by the client, first save")
        << "VARCHAR(12)" << false << "Trying to store a string of length 19 into a field that can only contain 12";
    // Forty-eight bytes for the client, twelve characters for the server: it refuses.
    QTest::newRow("characters counted by the server, save over stored settings")
        << "VARCHAR(12) CHARACTER SET UTF8" << true
        << "Dynamic SQL Error\r\nSQL error code = -303\r\narithmetic exception, numeric overflow, or string "
           "truncation\r\nstring right truncation\r\n"
           "expected length 12, actual 19";
}

void ServerFaultTest::tooNarrowTestoRefusesTheTextWhole()
{
    QFETCH(QString, testo);
    QFETCH(bool, stored);
    QFETCH(QString, message);
    // The fourth setting, the printer's IP address, is too long for TESTO.
    constexpr qsizetype TooLong = 3;
    const QString longText = "2001:db8::1234:5678";
    const QString path = server->createDatabase(
        QString("narrow-%1.fdb").arg(QTest::currentDataTag()).replace(u' ', u'-').replace(u',', u'-'),
        "CREATE TABLE TABX (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(100) NOT NULL, TESTO " + testo +
            ", UTENTE INTEGER); GRANT ALL ON TABX TO CORVELLA;");
    auto database = Connect(*server, path);
    QList<TabxRow> expected;
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index) {
        const QString oldShort = sampleText(index, "v", "driver");
        if (stored)
            ExecSql(*database, {QString("INSERT INTO TABX VALUES (%1, %2, %3, NULL)")
                                    .arg(index + 1)
                                    .arg(quoted(settingName(index)), quoted(oldShort))});
        if (index < TooLong || stored)
            expected << Global(index + 1, settingName(index), index < TooLong ? newText(index) : oldShort);
    }

    StartedDialog dialog(argumentFor(server->server(), path));
    QVERIFY(dialog.isOpen());
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
        type(*dialog, index, index == TooLong ? longText : newText(index));
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));

    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].text,
             SavePrefix +
                 "Salvataggio di \"IP stampante predefinito\" non riuscito: le impostazioni precedenti sono "
                 "state salvate, le successive non sono state tentate.\r\n" +
                 message);
    QVERIFY(dialog->isVisible());
    QCOMPARE(shown(*dialog, TooLong), longText);
    // The settings before it were saved; it and those after it were not touched.
    QCOMPARE(ReadTabx(*database), expected);
}

void ServerFaultTest::refusedRollbackLeavesNoLocksBehind_data()
{
    QTest::addColumn<QString>("refusals");
    QTest::addColumn<bool>("connectionKept");
    QTest::newRow("refused once: tried again, the connection kept") << "1" << true;
    QTest::newRow("refused every time: the connection dropped, which ends it") << "always" << false;
}

// The server refuses the commit of a setting whose row the update has locked; the
// rollback that follows is refused too. Another program must then find the row free.
void ServerFaultTest::refusedRollbackLeavesNoLocksBehind()
{
    QFETCH(QString, refusals);
    QFETCH(bool, connectionKept);
    const QString path = server->createDatabase(QString("rollback-%1.fdb").arg(refusals), RecommendedSchema() + R"(
CREATE EXCEPTION REFUSED_AT_COMMIT 'refused at commit';
SET TERM ^;
CREATE TRIGGER TABX_MARK FOR TABX AFTER UPDATE AS
  DECLARE VARIABLE SET_ INTEGER;
BEGIN
  IF (NEW.TESTO = 'rifiutato al commit') THEN SET_ = RDB$SET_CONTEXT('USER_TRANSACTION', 'RIFIUTA', '1');
END^
CREATE TRIGGER REFUSE_AT_COMMIT ON TRANSACTION COMMIT AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'RIFIUTA') = '1') THEN EXCEPTION REFUSED_AT_COMMIT;
END^
SET TERM ;^
INSERT INTO TABX VALUES (1, 'Nome', 'vecchio', NULL);
)");
    ibx::TIBDatabase database(QStringList{CORVELLA_ROLLBACK_REFUSING_CLIENT});
    database.setDatabaseName(server->server() + ':' + path);
    database.setUserName("SYSDBA");
    database.setPassword(server->password());
    database.open();
    const auto attachments = [&] {
        return server->querySql(path, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                      "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0;");
    };
    QCOMPARE(attachments(), QString("1"));

    TSettingsWriter writer(database);
    qputenv("CORVELLA_REFUSED_ROLLBACKS", refusals.toLatin1());
    const QString refused = FailureOf<ibx::EIBError>([&] { writer.Write("Nome", "rifiutato al commit"); });
    qunsetenv("CORVELLA_REFUSED_ROLLBACKS");
    QVERIFY2(refused.contains("refused at commit"), qPrintable(refused));

    // A dropped connection leaves the server once it notices the closed socket.
    QTRY_COMPARE_WITH_TIMEOUT(attachments(), QString(connectionKept ? "1" : "0"), 60'000);
    QCOMPARE(server->querySql(path, "SELECT COUNT(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A ON "
                                    "A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID WHERE A.MON$ATTACHMENT_ID <> "
                                    "CURRENT_CONNECTION AND A.MON$SYSTEM_FLAG = 0;"),
             QString("0"));
    // Without waiting: a lock left behind would refuse this update at once.
    const QString otherProgram = FailureOf<std::runtime_error>([&] {
        server->execSql(path, "SET TRANSACTION NO WAIT;\nUPDATE TABX SET TESTO = 'altro programma' WHERE CODICE = 1;\n"
                              "ROLLBACK;\n");
    });
    QCOMPARE(otherProgram, QString());
    if (connectionKept) {
        writer.Write("Nome", "dopo");
        QCOMPARE(server->querySql(path, "SELECT TESTO FROM TABX;"), QString("dopo"));
    } else {
        QVERIFY(FailureOf<ibx::EIBError>([&] { writer.Write("Nome", "dopo"); }).contains("connection"));
        QCOMPARE(server->querySql(path, "SELECT TESTO FROM TABX;"), QString("vecchio"));
    }
}

QTEST_MAIN(ServerFaultTest)
#include "server_fault_test.moc"
