// The dialog once its link to the server is lost: the next save attaches again, once,
// and writes the operator's values; an attach the server refuses is reported and the
// dialog stays as it was. And what the reports of a save that ended early say: which
// setting, what was saved before it, that the rest was not tried; a server that does
// not stop waiting at "Interrompi"; a detach left unconfirmed at the end. The dialog
// runs on the offscreen platform against the private server, through a loopback relay
// that the test cuts, stalls, or takes away and brings back on the same port.

#include "support/AwaitedSave.h"
#include "support/CatalogueControls.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/LinkProxy.h"
#include "support/SampleEdits.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"
#include "support/Waits.h"

#include "dialog/SettingsCatalogue.h"
#include "dialog/UMain.h"
#include "storage/WaitTimings.h"

// The reservation needs transaction parameters, which the program itself never gives.
#include "ibx/ClientApi.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString Operator = "CORVELLA";
const QString OperatorPassword = "Persa#Linea3";
const QString SavePrefix = "Errore durante il salvataggio automatico:\r\n";
constexpr qsizetype Settings = qsizetype(SettingsCatalogue.size());
// "Porta per socket predefinita", the fifth: four settings are saved before it.
constexpr qsizetype FifthSetting = 4;
// A bound against hanging for what must come, not a measure: the machine may be loaded.
constexpr int Patience = 60'000;
// Short waits: a stall is found within a second rather than the program's three, and
// the waits show sooner. The seconds waited come as late as the program's own: what is
// checked here is the text before them.
const TWaitTimings Short{.stalledAfter = 1s, .showProgressAfter = 100ms, .showBusyLineAfter = 100ms};
// Short.stalledAfter as the operator's texts state it.
const QString StalledAfterText = "1 secondo";

const QString SaveAgain = " Il prossimo salvataggio riapre la connessione e salva di nuovo tutte le impostazioni.";
const QString RefusedConnection = "Unable to complete network request to host \"127.0.0.1\".\r\n"
                                  "Failed to establish a connection.";
const QString RefusedLogin = "Your user name and password are not defined. Ask your database administrator to set "
                             "up a Firebird login.";

QString caption(qsizetype index)
{
    QString text = QString::fromUtf8(SettingsCatalogue[std::size_t(index)].caption);
    text.chop(1); // the colon
    return u'"' + text + u'"';
}

// The report of a save whose link broke at the setting `index`.
QString linkLostAt(qsizetype index, const QString& message)
{
    const QString saved = index == 0 ? "nessuna impostazione è stata salvata, le successive non sono state tentate."
                                     : "le impostazioni precedenti sono state salvate, le successive non sono state "
                                       "tentate.";
    return SavePrefix + "Salvataggio di " + caption(index) +
           " non riuscito, la connessione al server si è interrotta: " + saved + SaveAgain + "\r\n" + message;
}

QString notAttached(const QString& message)
{
    return SavePrefix + "Riconnessione al server non riuscita: nessuna impostazione è stata salvata.\r\n" + message;
}

// Another program's transaction that reserves TABX for protected write, as
// "SET TRANSACTION WAIT RESERVING TABX FOR PROTECTED WRITE" starts one, on an
// attachment of its own: every other transaction's write of TABX waits inside the
// server until it ends, which release() and the destructor do by rolling it back.
class ReservedTable {
public:
    ReservedTable(const FirebirdServer& server, const QString& databasePath) : FDatabase(Connect(server, databasePath))
    {
        static const char parameters[] = {isc_tpb_version3,
                                          isc_tpb_write,
                                          isc_tpb_concurrency,
                                          isc_tpb_wait,
                                          isc_tpb_lock_write,
                                          4,
                                          'T',
                                          'A',
                                          'B',
                                          'X',
                                          isc_tpb_protected};
        ibx::call(FDatabase->api(), &ibx::ClientApi::start_transaction, &FTransaction, short{1}, FDatabase->handle(),
                  short{sizeof parameters}, parameters);
    }
    ~ReservedTable() { release(); }
    ReservedTable(const ReservedTable&) = delete;
    ReservedTable& operator=(const ReservedTable&) = delete;

    void release()
    {
        if (FTransaction != 0)
            ibx::callIgnoringFailure(FDatabase->api(), &ibx::ClientApi::rollback_transaction, &FTransaction);
        FTransaction = 0;
    }
    ibx::TIBDatabase& database() { return *FDatabase; }

private:
    std::unique_ptr<ibx::TIBDatabase> FDatabase;
    ibx::ApiHandle FTransaction = 0;
};

} // namespace

class LostLinkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void lostLinkIsAttachedAgainByTheNextSave_data();
    void lostLinkIsAttachedAgainByTheNextSave();
    void attachingAgainShowsTheBusyLineAndStopsAtInterrompi();
    void attachAgainOnASilentLinkIsGivenUpAtInterrompi();
    void cutAtTheFifthSettingSaysWhatWasSaved();
    void serverThatIgnoresInterrompiIsLeftAndAttachedAgain();
    void unconfirmedDetachAtTheEnd_data();
    void unconfirmedDetachAtTheEnd();

private:
    QString argumentThrough(const TLinkProxy& proxy) const;
    bool operatorStatementRuns(ibx::TIBDatabase& watcher, const QString& startingWith);
    QString operatorAttachments();
    static void expectNewTexts(TfrmMain& dialog);

    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
    std::unique_ptr<ibx::TIBDatabase> database;
};

void LostLinkTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    server->createUser(Operator, OperatorPassword);
    databasePath = server->createDatabase("lost.fdb", RecommendedSchema() + "GRANT ALL ON TABX TO CORVELLA;");
    database = Connect(*server, databasePath);
}

void LostLinkTest::init()
{
    QStringList statements = {"DELETE FROM TABX"};
    for (qsizetype index = 0; index < Settings; ++index)
        statements << QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL)")
                          .arg(index + 1)
                          .arg(settingName(index), oldText(index));
    ExecSql(*database, statements);
}

void LostLinkTest::cleanupTestCase()
{
    database.reset();
    server.reset();
}

QString LostLinkTest::argumentThrough(const TLinkProxy& proxy) const
{
    return HostArgument(proxy.server(), databasePath, Operator, OperatorPassword);
}

// A statement of the operator's attachment is running, as the server's monitoring
// tables show it afresh.
bool LostLinkTest::operatorStatementRuns(ibx::TIBDatabase& watcher, const QString& startingWith)
{
    return QueryScalar<qint64>(watcher, "SELECT COUNT(*) AS V FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A "
                                        "ON A.MON$ATTACHMENT_ID = S.MON$ATTACHMENT_ID WHERE A.MON$USER = '" +
                                            Operator + "' AND S.MON$STATE = 1 AND S.MON$SQL_TEXT STARTING WITH '" +
                                            startingWith + "'") == 1;
}

QString LostLinkTest::operatorAttachments()
{
    return server->querySql(databasePath, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = '" + Operator + "';");
}

void LostLinkTest::expectNewTexts(TfrmMain& dialog)
{
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QPushButton*>("btnChiudi")->isEnabled());
    for (qsizetype index = 0; index < Settings; ++index)
        QCOMPARE(shown(dialog, index), newText(index));
}

void LostLinkTest::lostLinkIsAttachedAgainByTheNextSave_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("the link back before the next save") << "back";
    QTest::newRow("the server still away at the next save") << "still away";
    QTest::newRow("the password changed before the next save") << "password changed";
}

void LostLinkTest::lostLinkIsAttachedAgainByTheNextSave()
{
    QFETCH(QString, meanwhile);
    auto proxy = std::make_unique<TLinkProxy>(quint16(server->port()));
    const quint16 port = proxy->port();
    StartedDialog dialog(argumentThrough(*proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);

    // The link goes while the dialog waits for the operator: its connection is cut and
    // nothing answers at the server's address any more.
    proxy.reset();
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].text, linkLostAt(0, "Error reading data from the connection."));
    expectNewTexts(*dialog);

    if (meanwhile == "still away") {
        QTest::keyClick(&*dialog, Qt::Key_Escape);
        QVERIFY(SaveEnded(*dialog));
        QCOMPARE(dialog.reports().size(), 2);
        QCOMPARE(dialog.reports()[1].text, notAttached(RefusedConnection));
        QCOMPARE(dialog.reports()[1].icon, QMessageBox::Critical);
        expectNewTexts(*dialog);
    }
    proxy = std::make_unique<TLinkProxy>(quint16(server->port()), port);
    if (meanwhile == "password changed") {
        server->execSql(databasePath, "ALTER USER CORVELLA PASSWORD 'Nuova#Parola4';");
        // Given back whatever happens, for the next tests to log in.
        const auto restored = qScopeGuard(
            [this] { server->execSql(databasePath, "ALTER USER CORVELLA PASSWORD '" + OperatorPassword + "';"); });
        QTest::keyClick(&*dialog, Qt::Key_Escape);
        QVERIFY(SaveEnded(*dialog));
        QCOMPARE(dialog.reports().size(), 2);
        QCOMPARE(dialog.reports()[1].text, notAttached(RefusedLogin));
        expectNewTexts(*dialog);
    }
    QCOMPARE(ReadTabx(*database), rowsWith(0));

    // Attached again with the parameters it started with: all twelve saved, the dialog closed.
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog.reports().size(), meanwhile == "back" ? 1 : 2);
    QCOMPARE(ReadTabx(*database), rowsWith(Settings));
    QCOMPARE(proxy->connectionsAccepted(), std::size_t(meanwhile == "password changed" ? 2 : 1));
    dialog.destroy();
    QCOMPARE(dialog.reports().size(), meanwhile == "back" ? 1 : 2);
}

void LostLinkTest::attachingAgainShowsTheBusyLineAndStopsAtInterrompi()
{
    TLinkProxy proxy(quint16(server->port()));
    StartedDialog dialog(argumentThrough(proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    proxy.cut();
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 1);

    // Slow enough that the attach outlasts the moment the busy line waits for, and
    // quick enough that it ends well before a call after "Interrompi" counts as stalled.
    proxy.setDelay(40ms);
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    auto* busyLine = dialog->findChild<QWidget*>("PanelSalvataggio");
    QTRY_VERIFY_WITH_TIMEOUT(busyLine->isVisible(), Patience);
    QCOMPARE(dialog->findChild<QLabel*>("lblSalvataggio")->text(), QString("Riconnessione al server in corso…"));
    dialog->findChild<QPushButton*>("btnInterrompi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 2);
    QCOMPARE(dialog.reports()[1].text,
             SavePrefix + "Salvataggio interrotto prima di " + caption(0) + ": nessuna impostazione è stata salvata.");
    expectNewTexts(*dialog);
    QCOMPARE(ReadTabx(*database), rowsWith(0));

    // The connection made again is kept: the next save writes over it.
    proxy.setDelay(0ms);
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog.reports().size(), 2);
    QCOMPARE(ReadTabx(*database), rowsWith(Settings));
    QCOMPARE(proxy.connectionsAccepted(), std::size_t(2));
}

void LostLinkTest::attachAgainOnASilentLinkIsGivenUpAtInterrompi()
{
    TLinkProxy proxy(quint16(server->port()));
    StartedDialog dialog(argumentThrough(proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    proxy.cut();
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 1);

    // The server's address takes the connection and then says nothing.
    proxy.stall();
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QWidget*>("PanelSalvataggio")->isVisible(), Patience);
    QCOMPARE(dialog->findChild<QLabel*>("lblSalvataggio")->text(), QString("Riconnessione al server in corso…"));
    QTest::keyClick(&*dialog, Qt::Key_Escape); // "Interrompi"
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 2);
    QCOMPARE(dialog.reports()[1].text, notAttached("Il server non ha risposto entro " + StalledAfterText +
                                                   ": la connessione non è stata riaperta."));
    expectNewTexts(*dialog);
    QCOMPARE(ReadTabx(*database), rowsWith(0));

    // The attach given up goes on once the link moves again, and detaches as it ends.
    proxy.resume();
    QTRY_COMPARE_WITH_TIMEOUT(proxy.connectionsAccepted(), std::size_t(2), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(operatorAttachments(), QString("0"), Patience);
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog.reports().size(), 2);
    QCOMPARE(ReadTabx(*database), rowsWith(Settings));
    QTRY_COMPARE_WITH_TIMEOUT(operatorAttachments(), QString("1"), Patience);
}

void LostLinkTest::cutAtTheFifthSettingSaysWhatWasSaved()
{
    TLinkProxy proxy(quint16(server->port()));
    StartedDialog dialog(argumentThrough(proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    {
        HeldRow held(*server, databasePath, FifthSetting);
        QTest::keyClick(&*dialog, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(operatorStatementRuns(held.database(), "UPDATE TABX"), Patience);
        proxy.cut();
        QVERIFY(SaveEnded(*dialog));
    }
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].title, QString("Error"));
    QCOMPARE(dialog.reports()[0].icon, QMessageBox::Critical);
    QCOMPARE(dialog.reports()[0].text, linkLostAt(FifthSetting, "Error reading data from the connection."));
    expectNewTexts(*dialog);
    QCOMPARE(ReadTabx(*database), rowsWith(FifthSetting));

    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(ReadTabx(*database), rowsWith(Settings));
    QCOMPARE(proxy.connectionsAccepted(), std::size_t(2));
}

void LostLinkTest::serverThatIgnoresInterrompiIsLeftAndAttachedAgain()
{
    TLinkProxy proxy(quint16(server->port()));
    StartedDialog dialog(argumentThrough(proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    {
        ReservedTable reserved(*server, databasePath);
        QTest::keyClick(&*dialog, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->findChild<QWidget*>("PanelSalvataggio")->isVisible(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(operatorStatementRuns(reserved.database(), "UPDATE TABX"), Patience);
        QTest::keyClick(&*dialog, Qt::Key_Escape); // "Interrompi"
        QVERIFY(SaveEnded(*dialog));
    }
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].icon, QMessageBox::Critical);
    QCOMPARE(dialog.reports()[0].text,
             SavePrefix + "Il server non ha smesso di attendere dopo \"Interrompi\": stava salvando " + caption(0) +
                 " nella tabella TABX, che un'altra transazione può tenere riservata o bloccata (o la rete non "
                 "risponde). Dopo " +
                 StalledAfterText + " la connessione è stata chiusa senza salvare " + caption(0) +
                 ": nessuna impostazione è stata salvata, le successive non sono state tentate." + SaveAgain +
                 "\r\nError reading data from the connection.");
    expectNewTexts(*dialog);
    QCOMPARE(ReadTabx(*database), rowsWith(0));

    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(ReadTabx(*database), rowsWith(Settings));
    QCOMPARE(proxy.connectionsAccepted(), std::size_t(2));
}

void LostLinkTest::unconfirmedDetachAtTheEnd_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    const QString unconfirmed = "Il server non ha confermato la chiusura della connessione entro " + StalledAfterText +
                                ": la connessione è stata interrotta.";
    // Every setting is stored: nothing is wrong but the end of the connection.
    QTest::newRow("after a complete save: a warning")
        << true << int(QMessageBox::Warning) << unconfirmed + "\r\nTutte le impostazioni sono state salvate.";
    QTest::newRow("after Annulla e Chiudi: an error") << false << int(QMessageBox::Critical) << unconfirmed;
}

void LostLinkTest::unconfirmedDetachAtTheEnd()
{
    QFETCH(bool, saved);
    QFETCH(int, icon);
    QFETCH(QString, text);
    TLinkProxy proxy(quint16(server->port()));
    StartedDialog dialog(argumentThrough(proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    typeNewTexts(*dialog);
    if (saved) {
        QTest::keyClick(&*dialog, Qt::Key_Escape);
        QVERIFY(SaveEnded(*dialog));
    } else {
        dialog->findChild<QPushButton*>("ButtonAnnullaChiudi")->click();
    }
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog.reports().isEmpty());

    // The link goes silent as the program ends: its detach is never answered.
    proxy.stall();
    dialog.destroy();
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].title, QString("Corvella"));
    QCOMPARE(int(dialog.reports()[0].icon), icon);
    QCOMPARE(dialog.reports()[0].text, text);
    QCOMPARE(ReadTabx(*database), rowsWith(saved ? Settings : 0));
}

QTEST_MAIN(LostLinkTest)
#include "lost_link_test.moc"
