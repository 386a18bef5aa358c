// The dialog against a server as older installations run it: the old login only
// (Legacy_Auth), no wire encryption. On the offscreen platform against a private
// server so configured: the program logs in the old way, unencrypted, loads and
// saves; a password the server refuses is reported as on any other server.

#include "support/AwaitedSave.h"
#include "support/CatalogueControls.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"

#include "dialog/SettingsCatalogue.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the dialog against one server set up for the legacy login, with a second connection of the
// test's own that fills TABX, asks the monitoring tables how the dialog logged in, and reads back
// what was saved. The server, the operator and the database are made once; init then rewrites TABX
// before each test and each data row, so the texts one row saves never reach the next. Sample
// texts are tied to a setting by its catalogue index, and CODICE is that index plus one.
const QString Operator = "CORVELLA";
const QString OperatorPassword = "Vecchio1";
constexpr qsizetype Settings = qsizetype(SettingsCatalogue.size());

} // namespace

class OldLoginTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void logsInTheOldWayLoadsAndSaves_data();
    void logsInTheOldWayLoadsAndSaves();
    void refusedPasswordIsReported();

private:
    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
    std::unique_ptr<ibx::TIBDatabase> database;
};

void OldLoginTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>(FirebirdServer::Version::Firebird3_0, FirebirdServer::Login::Legacy);
    server->createUser(Operator, OperatorPassword);
    // The operator's data row rests on this grant; SYSDBA reads and writes TABX without one.
    databasePath = server->createDatabase("vecchio.fdb", RecommendedSchema() + "GRANT ALL ON TABX TO CORVELLA;");
    database = Connect(*server, databasePath);
}

void OldLoginTest::init()
{
    QStringList statements = {"DELETE FROM TABX"};
    for (qsizetype index = 0; index < Settings; ++index)
        statements << QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL)")
                          .arg(index + 1)
                          .arg(settingName(index), oldText(index));
    // Another user's row of the same setting, which a save leaves alone.
    statements << QString("INSERT INTO TABX VALUES (%1, '%2', 'utente', 7)").arg(Settings + 1).arg(settingName(0));
    ExecSql(*database, statements);
}

void OldLoginTest::cleanupTestCase()
{
    // The connection goes first, while the server it is attached to still runs.
    database.reset();
    server.reset();
}

void OldLoginTest::logsInTheOldWayLoadsAndSaves_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("the administrator") << "SYSDBA" << server->password();
    QTest::newRow("an operator granted TABX") << Operator << OperatorPassword;
}

void OldLoginTest::logsInTheOldWayLoadsAndSaves()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    StartedDialog dialog(HostArgument(server->server(), databasePath, user, password));
    QVERIFY(dialog.isOpen());

    // Seen from the server: the program's attachment logged in the old way. The
    // server encrypts no link, the test's own included.
    const QString attachment = "FROM MON$ATTACHMENTS WHERE MON$USER = '" + user +
                               "' AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$REMOTE_PROTOCOL IS NOT NULL";
    // CURRENT_CONNECTION leaves out the test's own connection, which asks the question, and the
    // protocol condition leaves out attachments that did not come over a network, such as the
    // engine's own.
    QCOMPARE(QueryScalar<QString>(*database, "SELECT TRIM(MON$AUTH_METHOD) AS V " + attachment),
             std::optional<QString>("Legacy_Auth"));
    // WIRE_ENCRYPTED describes the connection that asks, so this reads the test's own link;
    // MON$ATTACHMENTS above is what speaks for the dialog's.
    QCOMPARE(QueryScalar<QString>(*database, "SELECT RDB$GET_CONTEXT('SYSTEM', 'WIRE_ENCRYPTED') AS V "
                                             "FROM RDB$DATABASE"),
             std::optional<QString>("FALSE"));

    for (qsizetype index = 0; index < Settings; ++index) {
        // The loaded text is checked before the new one replaces it, so one pass covers both the
        // load and the typing.
        QCOMPARE(shown(*dialog, index), oldText(index));
        QWidget* widget = control(*dialog, index);
        if (auto* list = qobject_cast<QComboBox*>(widget))
            list->setCurrentText(newText(index));
        else
            qobject_cast<QLineEdit*>(widget)->setText(newText(index));
    }
    // Escape closes the dialog with a save. SaveEnded comes before the checks after it, which look
    // at the finished save's outcome.
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog.reports().isEmpty());

    QList<TabxRow> expected;
    for (qsizetype index = 0; index < Settings; ++index)
        expected << Global(index + 1, settingName(index), newText(index));
    expected << TabxRow{Settings + 1, settingName(0), "utente", 7};
    QCOMPARE(ReadTabx(*database), expected);
}

void OldLoginTest::refusedPasswordIsReported()
{
    const QList<TabxRow> before = ReadTabx(*database);
    StartedDialog dialog(HostArgument(server->server(), databasePath, Operator, "Sbagliata9"));
    QVERIFY(!dialog->readyToSave());
    // Destroyed before the reports are read, so one raised while the dialog goes away would be
    // compared too.
    dialog.destroy();
    QCOMPARE(dialog.reportTexts(), QStringList{"Error\nImpossibile inizializzare Corvella:\r\nYour user name and "
                                               "password are not defined. Ask your database administrator to set up "
                                               "a Firebird login."});
    QCOMPARE(ReadTabx(*database), before);
}

QTEST_MAIN(OldLoginTest)
#include "old_login_test.moc"
