// The dialog while the server or the link is slow, stalled or holding a row: the
// start shows its progress and can be abandoned, a save shows it is busy, can be
// interrupted, and ignores what the operator does meanwhile, a key held down
// included; the program's end does not wait on a link that has gone silent. The
// dialog runs on the offscreen platform against the private server, through a
// loopback relay that the test delays, stalls or cuts; the end runs the real program.
// Some cases run as well with a client that lacks fb_cancel_operation, as clients
// before Firebird 2.5 do (support/ClientWithoutCancel.cpp).

#include "support/AwaitedSave.h"
#include "support/CatalogueControls.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/LinkProxy.h"
#include "support/ModalReports.h"
#include "support/OffscreenProgram.h"
#include "support/ProgramArguments.h"
#include "support/SampleEdits.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"
#include "support/Waits.h"

#include "dialog/SettingsCatalogue.h"
#include "dialog/UMain.h"
#include "storage/WaitTimings.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

const QString Operator = "CORVELLA";
const QString OperatorPassword = "Lenta#Rete7";
const QString SavePrefix = "Errore durante il salvataggio automatico:\r\n";
// "Porta per socket predefinita", the fifth: four settings are saved before it.
constexpr qsizetype HeldSetting = 4;
constexpr qsizetype Settings = qsizetype(SettingsCatalogue.size());
// A bound against hanging for what must come, not a measure: the machine may be loaded.
constexpr int Patience = 60'000;
// Short waits: a stall is found within a second rather than the program's three, and
// the waits show sooner. The seconds waited come as late as the program's own: what is
// checked here is the text before them.
const TWaitTimings Short{.stalledAfter = 1s, .showProgressAfter = 100ms, .showBusyLineAfter = 100ms};
// Short.stalledAfter as the operator's texts state it.
const QString StalledAfterText = "1 secondo";

// Every write of a setting leaves a line, committed with it.
const QString WriteLog = R"(
CREATE TABLE TABX_WRITES (NOME VARCHAR(100));
SET TERM ^;
CREATE TRIGGER TABX_WRITTEN FOR TABX AFTER INSERT OR UPDATE AS
BEGIN
  INSERT INTO TABX_WRITES VALUES (NEW.NOME);
END^
SET TERM ;^
GRANT ALL ON TABX_WRITES TO TRIGGER TABX_WRITTEN;
GRANT ALL ON TABX TO CORVELLA;
)";

qint64 countOf(ibx::TIBDatabase& database, const QString& select)
{
    return QueryScalar<qint64>(database, select).value_or(-1);
}

// The report of a save that "Interrompi" stopped before the setting `index`.
QString interruptedBefore(qsizetype index)
{
    QString caption = QString::fromUtf8(SettingsCatalogue[std::size_t(index)].caption);
    caption.chop(1); // the colon
    return SavePrefix + "Salvataggio interrotto prima di \"" + caption + "\": " +
           (index == 0 ? "nessuna impostazione è stata salvata." : "le impostazioni precedenti sono state salvate.");
}

// True once the operator's settings before the held one are committed and a write of
// the operator's attachment runs: the one waiting at the row. A fresh transaction each
// time: it takes a fresh snapshot of the monitoring tables.
bool writeWaitsAt(HeldRow& held, qsizetype heldIndex)
{
    QStringList savedBefore;
    for (qsizetype index = 0; index < heldIndex; ++index)
        savedBefore << QString("(NOME = '%1' AND TESTO = '%2')").arg(settingName(index), newText(index));
    return countOf(held.database(), "SELECT COUNT(*) AS V FROM TABX WHERE " + savedBefore.join(" OR ")) == heldIndex &&
           countOf(held.database(), "SELECT COUNT(*) AS V FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A "
                                    "ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID WHERE A.MON$USER = '" +
                                        Operator +
                                        "' AND S.MON$STATE = 1 AND S.MON$SQL_TEXT STARTING WITH 'UPDATE TABX'") == 1;
}

} // namespace

class SlowLinkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void slowStartShowsItsProgressUntilTheDialogIsReady();
    void stalledStartIsAbandonedWithoutAReport_data();
    void stalledStartIsAbandonedWithoutAReport();
    void saveOnASlowLinkIsInterruptedAndTheConnectionKept_data();
    void saveOnASlowLinkIsInterruptedAndTheConnectionKept();
    void saveWaitingOnAHeldRowIsInterrupted();
    void withoutCancelAHeldRowIsInterruptedOnceReleased();
    void saveOnAStalledLinkIsAbortedAndLosesNothing();
    void endOnALinkGoneSilentIsReportedAndEndsTheProgram_data();
    void commitCutOffByTheAbortIsReportedAsUnknown();
    void endOnALinkGoneSilentIsReportedAndEndsTheProgram();
    void inputDuringASaveStartsNothing_data();
    void inputDuringASaveStartsNothing();
    void heldKeyNeitherStartsNorInterruptsASave_data();
    void heldKeyNeitherStartsNorInterruptsASave();

private:
    QString argumentThrough(const TLinkProxy& proxy) const;
    QList<TabxRow> rows();
    qint64 writesOf(qsizetype index);

    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
    std::unique_ptr<ibx::TIBDatabase> database;
};

void SlowLinkTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    server->createUser(Operator, OperatorPassword);
    databasePath = server->createDatabase("slow.fdb", RecommendedSchema() + WriteLog);
    database = Connect(*server, databasePath);
}

void SlowLinkTest::init()
{
    QStringList statements = {"DELETE FROM TABX"};
    for (qsizetype index = 0; index < Settings; ++index)
        statements << QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL)")
                          .arg(index + 1)
                          .arg(settingName(index), oldText(index));
    statements << "DELETE FROM TABX_WRITES";
    ExecSql(*database, statements);
}

void SlowLinkTest::cleanupTestCase()
{
    database.reset();
    server.reset();
}

QString SlowLinkTest::argumentThrough(const TLinkProxy& proxy) const
{
    return HostArgument(QString("127.0.0.1/%1").arg(proxy.port()), databasePath, Operator, OperatorPassword);
}

QList<TabxRow> SlowLinkTest::rows()
{
    return ReadTabx(*database);
}

qint64 SlowLinkTest::writesOf(qsizetype index)
{
    return countOf(*database, "SELECT COUNT(*) AS V FROM TABX_WRITES WHERE NOME = '" + settingName(index) + "'");
}

void SlowLinkTest::slowStartShowsItsProgressUntilTheDialogIsReady()
{
    TLinkProxy proxy(quint16(server->port()));
    // Every answer late: the start takes many times the moment the window waits for.
    proxy.setDelay(10ms);
    ProgramArguments arguments(argumentThrough(proxy));
    ModalReports reports;
    const OnProgress progress([](QWidget*) {});
    TfrmMain dialog(arguments.arguments(), QStringList(), Short);
    QVERIFY(progress.seen());
    QCOMPARE(progress.title(), QString("Corvella"));
    // Whichever step it had reached when it showed.
    const QRegularExpression step(QString("^(Connessione a 127\\.0\\.0\\.1/%1:%2|Lettura di \"[^\"]+\") in corso…$")
                                      .arg(proxy.port())
                                      .arg(QRegularExpression::escape(databasePath)));
    QVERIFY2(step.match(progress.text()).hasMatch(), qPrintable(progress.text()));
    QVERIFY(dialog.readyToSave());
    QVERIFY(!dialog.startAbandoned());
    QVERIFY(reports.reports.isEmpty());
    QCOMPARE(progressWindow(), nullptr);
    for (qsizetype index = 0; index < Settings; ++index)
        QCOMPARE(shown(dialog, index), oldText(index));
}

void SlowLinkTest::stalledStartIsAbandonedWithoutAReport_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Annulla") << "Annulla";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close box";
}

void SlowLinkTest::stalledStartIsAbandonedWithoutAReport()
{
    QFETCH(QString, how);
    const QList<TabxRow> before = rows();
    auto proxy = std::make_unique<TLinkProxy>(quint16(server->port()));
    proxy->stall(); // the server seems to accept, and then says nothing
    ProgramArguments arguments(argumentThrough(*proxy));
    ModalReports reports;
    const OnProgress progress([how](QWidget* window) {
        if (how == "Annulla")
            window->findChild<QPushButton*>("btnAnnulla")->click();
        else if (how == "Esc")
            QTest::keyClick(window, Qt::Key_Escape);
        else
            window->close();
    });
    {
        TfrmMain dialog(arguments.arguments(), QStringList(), Short);
        QVERIFY(progress.seen());
        QCOMPARE(progress.text(),
                 QString("Connessione a 127.0.0.1/%1:%2 in corso…").arg(proxy->port()).arg(databasePath));
        QVERIFY(!progress.text().contains(OperatorPassword));
        QVERIFY(dialog.startAbandoned());
        QVERIFY(!dialog.readyToSave());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(progressWindow(), nullptr);
        // The attachment still waits: closing the link lets it end, so the dialog can go.
        proxy.reset();
    }
    QVERIFY(reports.reports.isEmpty());
    QCOMPARE(rows(), before);
}

void SlowLinkTest::saveOnASlowLinkIsInterruptedAndTheConnectionKept_data()
{
    QTest::addColumn<int>("oneWay"); // milliseconds
    // Where the answers' travel dominates: a request is on its way, not at the
    // server, nearly whenever the operator clicks.
    QTest::newRow("50 ms each way") << 50;
    QTest::newRow("12 ms each way") << 12;
}

void SlowLinkTest::saveOnASlowLinkIsInterruptedAndTheConnectionKept()
{
    QFETCH(int, oneWay);
    TLinkProxy proxy(quint16(server->port()));
    StartedDialog dialog(argumentThrough(proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    proxy.setDelay(std::chrono::milliseconds(oneWay));
    QWidget* focused = control(*dialog, 3);
    focused->setFocus();

    QTest::keyClick(focused, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QWidget*>("PanelSalvataggio")->isVisible(), Patience);
    dialog->findChild<QPushButton*>("btnInterrompi")->click();
    QVERIFY(SaveEnded(*dialog));

    // The settings before the one it stopped at are written, once; it and the rest are
    // untouched, and the dialog is as it was, the focus included.
    qsizetype written = 0;
    while (written < Settings && writesOf(written) == 1)
        ++written;
    QVERIFY2(written < Settings, "the save was not interrupted");
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].text, interruptedBefore(written));
    QCOMPARE(rows(), rowsWith(written));
    for (qsizetype index = written; index < Settings; ++index)
        QCOMPARE(writesOf(index), 0);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->findChild<QPushButton*>("btnChiudi")->isEnabled());
    QApplication::setActiveWindow(&*dialog); // as the window manager does once the report goes
    QCOMPARE(QApplication::focusWidget(), focused);

    // The same connection saves all twelve again from the first, and the dialog closes.
    proxy.setDelay(0ms);
    QTest::keyClick(focused, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(rows(), rowsWith(Settings));
    for (qsizetype index = 0; index < Settings; ++index)
        QCOMPARE(writesOf(index), index < written ? 2 : 1);
    QCOMPARE(proxy.connectionsAccepted(), std::size_t(1));
}

void SlowLinkTest::saveWaitingOnAHeldRowIsInterrupted()
{
    StartedDialog dialog(HostArgument(server->server(), databasePath, Operator, OperatorPassword),
                         ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    HeldRow held(*server, databasePath, HeldSetting);

    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(dialog->saving());
    // Busy: nothing can be changed or started, and the close box is refused.
    QVERIFY(!dialog->findChild<QTabWidget*>("PageControlMain")->isEnabled());
    QVERIFY(!dialog->findChild<QPushButton*>("btnChiudi")->isEnabled());
    QVERIFY(!dialog->findChild<QPushButton*>("ButtonAnnullaChiudi")->isEnabled());
    QCOMPARE(dialog->cursor().shape(), Qt::WaitCursor);
    QVERIFY(!dialog->close());
    auto* busyLine = dialog->findChild<QWidget*>("PanelSalvataggio");
    QTRY_VERIFY_WITH_TIMEOUT(busyLine->isVisible(), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->findChild<QLabel*>("lblSalvataggio")->text(),
                              QString("Salvataggio di \"Porta per socket predefinita\" in corso…"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(writeWaitsAt(held, HeldSetting), Patience);
    QVERIFY(dialog->isVisible());

    // Not at one of the save's own steps: the server cancels the waiting write.
    dialog->findChild<QPushButton*>("btnInterrompi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].text, interruptedBefore(HeldSetting));
    // Open and usable again, with the operator's texts; the four before it saved.
    QVERIFY(dialog->isVisible());
    QVERIFY(!busyLine->isVisible());
    QVERIFY(dialog->findChild<QTabWidget*>("PageControlMain")->isEnabled());
    QVERIFY(dialog->findChild<QPushButton*>("btnChiudi")->isEnabled());
    for (qsizetype index = 0; index < Settings; ++index)
        QCOMPARE(shown(*dialog, index), newText(index));
    QCOMPARE(rows(), rowsWith(HeldSetting));

    held.release();
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(rows(), rowsWith(Settings));
}

void SlowLinkTest::withoutCancelAHeldRowIsInterruptedOnceReleased()
{
    StartedDialog dialog(HostArgument(server->server(), databasePath, Operator, OperatorPassword),
                         {CORVELLA_CLIENT_WITHOUT_CANCEL}, Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    HeldRow held(*server, databasePath, HeldSetting);

    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QWidget*>("PanelSalvataggio")->isVisible(), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(writeWaitsAt(held, HeldSetting), Patience);
    // The client cannot stop the write the server is holding: "Interrompi" takes effect
    // at the save's next step, once the other program lets the row go.
    dialog->findChild<QPushButton*>("btnInterrompi")->click();
    QVERIFY(dialog->saving());
    held.release();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].text, interruptedBefore(HeldSetting));
    // The held setting's write ran, and was rolled back with its setting.
    QCOMPARE(writesOf(HeldSetting), 0);
    QCOMPARE(rows(), rowsWith(HeldSetting));
    QVERIFY(dialog->isVisible());

    // The connection is kept: the next save writes all twelve and closes.
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(rows(), rowsWith(Settings));
}

void SlowLinkTest::saveOnAStalledLinkIsAbortedAndLosesNothing()
{
    auto proxy = std::make_unique<TLinkProxy>(quint16(server->port()));
    StartedDialog dialog(argumentThrough(*proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    {
        HeldRow held(*server, databasePath, HeldSetting);
        dialog->findChild<QPushButton*>("btnChiudi")->click();
        QTRY_VERIFY_WITH_TIMEOUT(writeWaitsAt(held, HeldSetting), Patience);
        // The link goes dead while the write waits: not even the interruption gets through.
        proxy->stall();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QWidget*>("PanelSalvataggio")->isVisible(), Patience);
        QTest::keyClick(&*dialog, Qt::Key_Escape); // Esc acts as "Interrompi" now
        QVERIFY(SaveEnded(*dialog));
        QCOMPARE(dialog.reports().size(), 1);
        QCOMPARE(dialog.reports()[0].text,
                 SavePrefix +
                     "Il server non ha smesso di attendere dopo \"Interrompi\": stava salvando \"Porta per "
                     "socket predefinita\" nella tabella TABX, che un'altra transazione può tenere riservata o "
                     "bloccata (o la rete non risponde). Dopo " +
                     StalledAfterText +
                     " la connessione è stata chiusa senza "
                     "salvare \"Porta per socket predefinita\": le impostazioni precedenti sono state salvate, "
                     "le successive non sono state tentate. Il prossimo salvataggio riapre la connessione e "
                     "salva di nuovo tutte le impostazioni.\r\nError reading data from the connection.");
        QVERIFY(dialog->isVisible());
        for (qsizetype index = 0; index < Settings; ++index)
            QCOMPARE(shown(*dialog, index), newText(index));
    }
    proxy->resume(); // the server's end of the dead link closes: it rolls the write back
    QTRY_COMPARE_WITH_TIMEOUT(server->querySql(databasePath, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE "
                                                             "MON$USER = 'CORVELLA';"),
                              QString("0"), Patience);
    QCOMPARE(rows(), rowsWith(HeldSetting));
    StartedDialog reopened(HostArgument(server->server(), databasePath, Operator, OperatorPassword),
                           ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(reopened.isOpen());
    for (qsizetype index = 0; index < Settings; ++index)
        QCOMPARE(shown(*reopened, index), index < HeldSetting ? newText(index) : oldText(index));
    reopened->findChild<QPushButton*>("ButtonAnnullaChiudi")->click();
    reopened.destroy();

    // With the link back, the next save attaches again, once, and writes all twelve.
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(proxy->connectionsAccepted(), std::size_t(2));
    dialog.destroy();
    QCOMPARE(dialog.reports().size(), 1); // its end reports nothing
    QCOMPARE(rows(), rowsWith(Settings));
}

void SlowLinkTest::endOnALinkGoneSilentIsReportedAndEndsTheProgram_data()
{
    // The folder whose libfbclient.so.2 the program loads first; empty: the system's.
    QTest::addColumn<QString>("clientFolder");
    QTest::newRow("a client that drops the connection") << QString();
    // It cannot drop it: the end of the process does.
    QTest::newRow("a client without fb_cancel_operation") << QFileInfo(CORVELLA_CLIENT_WITHOUT_CANCEL).absolutePath();
}

// The held setting's commit waits in the server (a commit trigger updates a row
// another program holds) when the link goes dead: the abort cuts the commit off, and
// whether the server completes it nobody can tell the operator.
void SlowLinkTest::commitCutOffByTheAbortIsReportedAsUnknown()
{
    const QString gatedPath =
        server->createDatabase("commit-gate.fdb", RecommendedSchema() + QString(R"(
CREATE TABLE COMMIT_GATE (N INTEGER);
INSERT INTO COMMIT_GATE VALUES (0);
CREATE TABLE COMMIT_STARTED (N INTEGER);
COMMIT;
SET TERM ^;
CREATE TRIGGER TABX_MARK_GATED FOR TABX AFTER UPDATE AS
  DECLARE VARIABLE SET_ INTEGER;
BEGIN
  IF (NEW.NOME = '%1') THEN SET_ = RDB$SET_CONTEXT('USER_TRANSACTION', 'GATED', '1');
END^
CREATE TRIGGER GATED_COMMIT ON TRANSACTION COMMIT AS
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'GATED') = '1') THEN
  BEGIN
    -- Seen by the test at once: the commit has reached the server and runs.
    IN AUTONOMOUS TRANSACTION DO INSERT INTO COMMIT_STARTED VALUES (1);
    UPDATE COMMIT_GATE SET N = N + 1;
  END
END^
SET TERM ;^
GRANT ALL ON TABX TO CORVELLA;
GRANT ALL ON COMMIT_GATE TO CORVELLA;
GRANT ALL ON COMMIT_STARTED TO CORVELLA;
)")
                                                                            .arg(settingName(HeldSetting)));
    auto gated = Connect(*server, gatedPath);
    QStringList statements;
    for (qsizetype index = 0; index < Settings; ++index)
        statements << QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL)")
                          .arg(index + 1)
                          .arg(settingName(index), oldText(index));
    ExecSql(*gated, statements);

    auto proxy = std::make_unique<TLinkProxy>(quint16(server->port()));
    StartedDialog dialog(HostArgument(proxy->server(), gatedPath, Operator, OperatorPassword),
                         ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    auto holder = Connect(*server, gatedPath);
    auto hold = std::make_unique<ibx::TIBTransaction>(*holder);
    hold->start();
    {
        ibx::TIBQuery gate(*holder, *hold);
        gate.setSQL({"UPDATE COMMIT_GATE SET N = N + 1"});
        gate.execSQL();
    }
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QTRY_VERIFY_WITH_TIMEOUT(countOf(*holder, "SELECT COUNT(*) AS V FROM COMMIT_STARTED") == 1, Patience);
    proxy->stall();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QWidget*>("PanelSalvataggio")->isVisible(), Patience);
    QTest::keyClick(&*dialog, Qt::Key_Escape); // "Interrompi": the cancel cannot pass, the abort follows
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].text,
             SavePrefix + "Esito del salvataggio di \"Porta per socket predefinita\" sconosciuto: la connessione si è "
                          "interrotta mentre il server lo confermava, l'impostazione può essere stata salvata o no; le "
                          "impostazioni precedenti sono state salvate, le successive non sono state tentate. Il "
                          "prossimo salvataggio riapre la connessione e salva di nuovo tutte le impostazioni.\r\n"
                          "Error reading data from the connection.");
    QVERIFY(dialog->isVisible());
    dialog->findChild<QPushButton*>("ButtonAnnullaChiudi")->click();
    dialog.destroy();
    hold.reset(); // the commit, if the server still runs it, goes through now
    proxy.reset();

    // Either outcome for the held setting; the ones before it saved, the ones after not.
    const QList<TabxRow> saved = ReadTabx(*gated);
    QCOMPARE(saved.size(), Settings);
    for (qsizetype index = 0; index < Settings; ++index) {
        if (index == HeldSetting)
            QVERIFY(saved[index].testo == newText(index) || saved[index].testo == oldText(index));
        else
            QCOMPARE(saved[index],
                     Global(index + 1, settingName(index), index < HeldSetting ? newText(index) : oldText(index)));
    }
}

void SlowLinkTest::endOnALinkGoneSilentIsReportedAndEndsTheProgram()
{
    QFETCH(QString, clientFolder);
    TLinkProxy proxy(quint16(server->port()));
    QTemporaryDir folder;
    const QString closeBox = folder.filePath("close box");
    qputenv("CORVELLA_OPERATOR_CLOSE_FILE", closeBox.toLocal8Bit());
    if (!clientFolder.isEmpty())
        qputenv("LD_LIBRARY_PATH", clientFolder.toLocal8Bit());
    OffscreenProgram program(argumentThrough(proxy));
    qunsetenv("CORVELLA_OPERATOR_CLOSE_FILE");
    qunsetenv("LD_LIBRARY_PATH");
    QVERIFY2(program.waitForWindow(), program.output().constData());

    // The link goes silent while the dialog waits for the operator, who then closes it.
    proxy.stall();
    QFile(closeBox).open(QIODevice::WriteOnly);
    // Without the abort, or the end of the process where the client cannot abort, the
    // detach would wait for as long as the relay lives; the bound leaves the 3 s it
    // gets a wide margin on a loaded machine.
    QCOMPARE(program.waitForExit(20'000), 0);
    QCOMPARE(program.reports(), QStringList{"Corvella\nIl server non ha confermato la chiusura della connessione "
                                            "entro 3 secondi: la connessione è stata interrotta."});
    QCOMPARE(rows(), rowsWith(0));
}

void SlowLinkTest::inputDuringASaveStartsNothing_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("a second Esc") << "Esc";
    QTest::newRow("a click on Memorizza Chiudi") << "Memorizza Chiudi";
    QTest::newRow("a click on Annulla e Chiudi") << "Annulla e Chiudi";
    QTest::newRow("the close box") << "close box";
}

void SlowLinkTest::inputDuringASaveStartsNothing()
{
    QFETCH(QString, input);
    TLinkProxy proxy(quint16(server->port()));
    StartedDialog dialog(argumentThrough(proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    proxy.setDelay(5ms); // a slow save, not a stuck one

    QTest::keyClick(&*dialog, Qt::Key_Escape);
    if (input == "Esc")
        QTest::keyClick(&*dialog, Qt::Key_Escape);
    else if (input == "close box")
        QVERIFY(!dialog->close());
    else
        QTest::mouseClick(
            dialog->findChild<QPushButton*>(input == "Memorizza Chiudi" ? "btnChiudi" : "ButtonAnnullaChiudi"),
            Qt::LeftButton);
    QVERIFY(dialog->saving());
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog.reports().isEmpty());
    QCOMPARE(rows(), rowsWith(Settings));
    for (qsizetype index = 0; index < Settings; ++index)
        QCOMPARE(writesOf(index), 1);
}

void SlowLinkTest::heldKeyNeitherStartsNorInterruptsASave_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::newRow("Esc in an edit box") << "edtMagazzinoPredefinito" << int(Qt::Key_Escape);
    QTest::newRow("Return on Memorizza Chiudi") << "btnChiudi" << int(Qt::Key_Return);
    QTest::newRow("Enter on Memorizza Chiudi") << "btnChiudi" << int(Qt::Key_Enter);
}

void SlowLinkTest::heldKeyNeitherStartsNorInterruptsASave()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    StartedDialog dialog(HostArgument(server->server(), databasePath, Operator, OperatorPassword),
                         ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    auto* busyLine = dialog->findChild<QWidget*>("PanelSalvataggio");
    auto* interrompi = dialog->findChild<QPushButton*>("btnInterrompi");
    // As the keyboard sends a held key: after the first press, pairs of a release and
    // a press, each marked as repeated, to whichever control has the focus then.
    const auto repeat = [&dialog, key] {
        for (int count = 0; count < 3; ++count)
            for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
                QKeyEvent event(type, key, Qt::NoModifier, QString(), true);
                QWidget* focused = QApplication::focusWidget();
                QApplication::sendEvent(focused ? focused : &*dialog, &event);
            }
    };
    dialog->findChild<QWidget*>(focus)->setFocus();

    // Held since before the dialog took the keyboard: its repeats start nothing.
    repeat();
    QVERIFY(!dialog->saving());
    QCOMPARE(writesOf(0), 0);

    HeldRow held(*server, databasePath, HeldSetting);
    QTest::keyPress(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(dialog->saving());
    QTRY_VERIFY_WITH_TIMEOUT(busyLine->isVisible(), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(writeWaitsAt(held, HeldSetting), Patience);
    QCOMPARE(QApplication::focusWidget(), interrompi);
    // Still held once "Interrompi" has the focus: its repeats do not press it.
    repeat();
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key(key));
    QVERIFY(interrompi->isEnabled());
    QVERIFY(dialog->saving());

    held.release();
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog.reports().isEmpty());
    QCOMPARE(rows(), rowsWith(Settings));
    for (qsizetype index = 0; index < Settings; ++index)
        QCOMPARE(writesOf(index), 1);
}

QTEST_MAIN(SlowLinkTest)
#include "slow_link_test.moc"
