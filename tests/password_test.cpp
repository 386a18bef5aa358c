// The database password given on the command line: gone from the running program's
// argument memory while its connection lives, and never shown, in a report or a
// window, whatever goes wrong.

#include "support/ClosedLoopbackServer.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/ModalReports.h"
#include "support/OffscreenProgram.h"
#include "support/ProgramArguments.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"

#include "dialog/UMain.h"

#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace {

const QString Operator = "CORVELLA";
// Two words, so the password spans two tokens of the argument.
const QString OperatorPassword = "Segreto 7#Wv9!";
// Allowed to log in, but not to read TABX.
const QString Stranger = "ESTRANEO";
const QString StrangerPassword = "Estraneo 4$Qm2";
const QString StartPrefix = "Impossibile inizializzare Corvella:\r\n";

// The password, or any four characters running in it, shown in the text.
bool shows(const QString& text, const QString& password)
{
    for (qsizetype start = 0; start + 4 <= password.size(); ++start)
        if (text.contains(QStringView(password).sliced(start, 4)))
            return true;
    return false;
}

QList<QByteArray> procFile(qint64 pid, const char* name)
{
    QFile file(QString("/proc/%1/%2").arg(pid).arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().split('\0');
}

} // namespace

class PasswordTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void runningProgramNoLongerHoldsThePassword();
    void openDialogShowsThePasswordNowhere();
    void failedStartNeverShowsThePassword_data();
    void failedStartNeverShowsThePassword();

private:
    qint64 attachmentsOf(qint64 pid);

    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
};

void PasswordTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    server->createUser(Operator, OperatorPassword);
    server->createUser(Stranger, StrangerPassword);
    databasePath = server->createDatabase("password.fdb", RecommendedSchema() + "GRANT ALL ON TABX TO CORVELLA;");
}

void PasswordTest::cleanupTestCase()
{
    server.reset();
}

// The program's attachments as the server sees them, by the client's process id.
qint64 PasswordTest::attachmentsOf(qint64 pid)
{
    auto database = Connect(*server, databasePath);
    ibx::TIBTransaction transaction(*database);
    ibx::TIBQuery query(*database, transaction);
    transaction.start();
    query.setSQL({"SELECT COUNT(*) AS N FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = :PID AND MON$USER = :UTENTE"});
    query.setParam("PID", pid);
    query.setParam("UTENTE", Operator);
    query.open();
    const qint64 count = query.fieldAsInteger("N").value_or(-1);
    query.close();
    transaction.commit();
    return count;
}

void PasswordTest::runningProgramNoLongerHoldsThePassword()
{
    const QString argument = HostArgument(server->server(), databasePath, Operator, OperatorPassword);
    OffscreenProgram program(argument);
    QVERIFY2(program.waitForWindow(), program.output().constData());
    QVERIFY(program.reports().isEmpty());
    QCOMPARE(attachmentsOf(program.pid()), 1);

    // What other local users read in the process list: the argument, the password
    // overwritten in place.
    const QList<QByteArray> arguments = procFile(program.pid(), "cmdline");
    QVERIFY(arguments.size() >= 2);
    QCOMPARE(QString::fromLocal8Bit(arguments[1]),
             QString(argument).replace(OperatorPassword, QString(OperatorPassword.size(), u'x')));
    for (const char* file : {"cmdline", "environ"})
        for (const QByteArray& entry : procFile(program.pid(), file))
            QVERIFY2(!shows(QString::fromLocal8Bit(entry), OperatorPassword), file);
    // Still connected: the password left the argument while the attachment lived.
    QCOMPARE(attachmentsOf(program.pid()), 1);

    program.kill();
    QVERIFY(!shows(QString::fromUtf8(program.output()), OperatorPassword));
}

void PasswordTest::openDialogShowsThePasswordNowhere()
{
    ProgramArguments arguments(HostArgument(server->server(), databasePath, Operator, OperatorPassword));
    ModalReports reports;
    TfrmMain dialog(arguments.arguments());
    QVERIFY(dialog.readyToSave());
    QVERIFY(reports.reports.isEmpty());
    QStringList texts{dialog.windowTitle()};
    for (const QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        texts << edit->text() << edit->placeholderText();
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QComboBox* list : dialog.findChildren<QComboBox*>())
        for (int index = 0; index < list->count(); ++index)
            texts << list->itemText(index);
    for (const QTabWidget* pages : dialog.findChildren<QTabWidget*>())
        for (int index = 0; index < pages->count(); ++index)
            texts << pages->tabText(index);
    for (const QWidget* widget : dialog.findChildren<QWidget*>())
        texts << widget->toolTip() << widget->statusTip() << widget->whatsThis() << widget->accessibleName();
    QVERIFY(texts.size() > 40);
    for (const QString& text : texts)
        QVERIFY2(!shows(text, OperatorPassword), qPrintable(text));
}

void PasswordTest::failedStartNeverShowsThePassword_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    const QString closedPort = ClosedLoopbackServer();
    const QString here = server->server();
    const auto row = [&](const char* name, const QString& serverName, const QString& path, const QString& user,
                         const QString& password, const QString& message) {
        QTest::newRow(name) << HostArgument(serverName, path, user, password) << password << message;
    };

    row("refused login", here, databasePath, Operator, "Sbagliata 7#Wv9!",
        "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.");
    row("login without the right to read TABX", here, databasePath, Stranger, StrangerPassword,
        "no permission for SELECT access to TABLE TABX");
    row("unknown database", here, "nessuno.fdb", Operator, OperatorPassword,
        "I/O error during \"open\" operation for file \"nessuno.fdb\"\r\nError while trying to open file\r\nNo such "
        "file or directory");
    row("no server on the port", closedPort, databasePath, Operator, OperatorPassword,
        "Unable to complete network request to host \"127.0.0.1\".\r\nFailed to establish a connection.");
    row("password with characters code page 1252 lacks", here, databasePath, Operator, "Пароль 秘密 7#Wv9!",
        "The password contains characters that code page 1252 cannot represent");
    row("password longer than a login takes", here, databasePath, Operator, QString(300, u'p') + "7#Wv9!",
        "Database parameter too long (306 bytes, at most 255)");
}

void PasswordTest::failedStartNeverShowsThePassword()
{
    QFETCH(QString, argument);
    QFETCH(QString, password);
    QFETCH(QString, message);
    {
        ProgramArguments arguments(argument);
        ModalReports reports;
        TfrmMain dialog(arguments.arguments());
        QVERIFY(!dialog.readyToSave());
        QCOMPARE(reports.reports.size(), 1);
        QCOMPARE(reports.reports[0].text, StartPrefix + message);
        QVERIFY(!shows(reports.reports[0].title + reports.reports[0].text, password));
    }

    OffscreenProgram program(argument);
    QCOMPARE(program.waitForExit(), 1);
    QCOMPARE(program.reports(), QStringList{"Error\n" + StartPrefix + message});
    QVERIFY(!shows(QString::fromUtf8(program.output()), password));
}

QTEST_MAIN(PasswordTest)
#include "password_test.moc"
