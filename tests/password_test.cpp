// The database password given on the command line: gone from the running program's
// argument memory while its connection lives, and never shown, in a report or a
// window, whatever goes wrong.

#include "support/ClosedLoopbackServer.h"
#include "support/Connections.h"
#include "support/FailedStart.h"
#include "support/FirebirdServer.h"
#include "support/OffscreenProgram.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"

#include "dialog/UMain.h"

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
// Logs in too, with a password that holds a keyword's spelling.
const QString Fragment = "FRAMMENTO";
const QString FragmentPassword = "xdbpasswordx 5%Rn3";
const QString StartPrefix = "Impossibile inizializzare Corvella:\r\n";
// Accented, with characters of code page 1252 only, as installations have them.
const QString AccentedUser = "MÜLLER";
const QString AccentedPassword = "pàss Çé 8#Kq1";

// The password, or any four characters running in it, shown in the text.
bool shows(const QString& text, const QString& password)
{
    // For the 14 characters of "Segreto 7#Wv9!" start runs from 0 to 10, from "Segr" to "Wv9!".
    // The comparison heeds case, and a password under four characters gives no run, so the answer
    // is then false.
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
    // A NUL follows each entry in these files, so the list ends with an empty one: a program and
    // one argument give three entries.
    return file.readAll().split('\0');
}

} // namespace

class PasswordTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void runningProgramNoLongerHoldsThePassword_data();
    void runningProgramNoLongerHoldsThePassword();
    void openDialogShowsThePasswordNowhere();
    void failedStartNeverShowsThePassword_data();
    void failedStartNeverShowsThePassword();
    void accentedLoginAndPathOpenTheDialog_data();
    void accentedLoginAndPathOpenTheDialog();
    void localeWithoutTheCharactersRefusesThem_data();
    void localeWithoutTheCharactersRefusesThem();

private:
    qint64 attachmentsOf(qint64 pid);

    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
    QString accentedPath; // the database's file name has accented letters
};

void PasswordTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    server->createUser(Operator, OperatorPassword);
    server->createUser(Stranger, StrangerPassword);
    server->createUser(Fragment, FragmentPassword);
    server->createUser(AccentedUser, AccentedPassword);
    databasePath = server->createDatabase("password.fdb", RecommendedSchema() + "GRANT ALL ON TABX TO CORVELLA;\n" +
                                                              "GRANT ALL ON TABX TO \"" + AccentedUser + "\";");
    accentedPath = server->createDatabase("perché-città.fdb", RecommendedSchema() + "GRANT ALL ON TABX TO CORVELLA;");
}

void PasswordTest::cleanupTestCase()
{
    server.reset();
}

// The program's attachments as the server sees them, by the client's process id.
qint64 PasswordTest::attachmentsOf(qint64 pid)
{
    // A new connection for each call brings a new transaction, and with it a new snapshot of the
    // monitoring tables; an old one would repeat its first answer.
    auto database = Connect(*server, databasePath);
    return QueryScalar<qint64>(*database, QString("SELECT COUNT(*) AS V FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1 "
                                                  "AND MON$USER = '%2'")
                                              .arg(pid)
                                              .arg(Operator))
        .value_or(-1);
}

void PasswordTest::runningProgramNoLongerHoldsThePassword_data()
{
    QTest::addColumn<QStringList>("passwords"); // as given, the one in use last
    QTest::newRow("given once") << QStringList{OperatorPassword};
    QTest::newRow("given twice") << QStringList{"Vecchia 3$Lp8", OperatorPassword};
}

void PasswordTest::runningProgramNoLongerHoldsThePassword()
{
    QFETCH(QStringList, passwords);
    // HostArgument places the password in use; earlier ones go in front, from the last of them to
    // the first, so the list's order is kept. Two passwords start the loop at index 0 and give
    // "DBpassword Vecchia 3$Lp8 " before the rest; one starts it at -1 and adds nothing.
    QString argument = HostArgument(server->server(), databasePath, Operator, passwords.last());
    for (qsizetype index = passwords.size() - 2; index >= 0; --index)
        argument.prepend("DBpassword " + passwords[index] + " ");
    OffscreenProgram program(argument);
    QVERIFY2(program.waitForWindow(), program.output().constData());
    QVERIFY(program.reports().isEmpty());
    QCOMPARE(attachmentsOf(program.pid()), 1);

    // What other local users read in the process list: the argument, every password
    // overwritten in place.
    QString concealed = argument;
    for (const QString& password : passwords)
        concealed.replace(password, QString(password.size(), u'x'));
    const QList<QByteArray> arguments = procFile(program.pid(), "cmdline");
    // An unreadable cmdline gives an empty list, and this check keeps the index below inside it.
    // Entry 0 is the program, entry 1 the host argument.
    QVERIFY(arguments.size() >= 2);
    QCOMPARE(QString::fromLocal8Bit(arguments[1]), concealed);
    for (const QString& password : passwords)
        for (const char* file : {"cmdline", "environ"})
            for (const QByteArray& entry : procFile(program.pid(), file))
                QVERIFY2(!shows(QString::fromLocal8Bit(entry), password), file);
    // Still connected: the passwords left the argument while the attachment lived.
    QCOMPARE(attachmentsOf(program.pid()), 1);

    program.kill();
    for (const QString& password : passwords)
        QVERIFY(!shows(QString::fromUtf8(program.output()), password));
}

void PasswordTest::openDialogShowsThePasswordNowhere()
{
    StartedDialog dialog(HostArgument(server->server(), databasePath, Operator, OperatorPassword));
    QVERIFY(dialog.isOpen());
    QStringList texts{dialog->windowTitle()};
    // findChildren goes down the whole tree, so the fields on tab pages not in front are searched
    // too.
    for (const QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        texts << edit->text() << edit->placeholderText();
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QComboBox* list : dialog->findChildren<QComboBox*>())
        for (int index = 0; index < list->count(); ++index)
            texts << list->itemText(index);
    for (const QTabWidget* pages : dialog->findChildren<QTabWidget*>())
        for (int index = 0; index < pages->count(); ++index)
            texts << pages->tabText(index);
    for (const QWidget* widget : dialog->findChildren<QWidget*>())
        texts << widget->toolTip() << widget->statusTip() << widget->whatsThis() << widget->accessibleName();
    // An almost empty list would pass the loop below without proving anything.
    QVERIFY(texts.size() > 40);
    for (const QString& text : texts)
        QVERIFY2(!shows(text, OperatorPassword), qPrintable(text));
}

void PasswordTest::failedStartNeverShowsThePassword_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("message");

    const QString closedPort = ClosedLoopbackServer();
    const QString here = server->server();
    const auto row = [&](const char* name, const QString& serverName, const QString& path, const QString& user,
                         const QByteArray& password, const QString& message) {
        const QByteArray argument = HostArgument(serverName, path, user, "<pwd>").toLocal8Bit();
        QTest::newRow(name) << QByteArray(argument).replace("<pwd>", password) << password << message;
    };

    row("refused login", here, databasePath, Operator, "Sbagliata 7#Wv9!",
        "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.");
    row("login without the right to read TABX", here, databasePath, Stranger, StrangerPassword.toUtf8(),
        "no permission for SELECT access to TABLE TABX");
    row("unknown database", here, "nessuno.fdb", Operator, OperatorPassword.toUtf8(),
        "I/O error during \"open\" operation for file \"nessuno.fdb\"\r\nError while trying to open file\r\nNo such "
        "file or directory");
    // The server's message quotes the path as UTF-8.
    row("unknown database with accented letters", here, "perché-Łódź.fdb", Operator, OperatorPassword.toUtf8(),
        "I/O error during \"open\" operation for file \"perché-Łódź.fdb\"\r\nError while trying to open file\r\nNo "
        "such file or directory");
    row("no server on the port", closedPort, databasePath, Operator, OperatorPassword.toUtf8(),
        "Unable to complete network request to host \"127.0.0.1\".\r\nFailed to establish a connection.");
    // Sent in the locale's UTF-8, as the client reads it: the server refuses the login.
    row("password with characters code page 1252 lacks", here, databasePath, Operator,
        QString("Пароль 秘密 7#Wv9!").toUtf8(),
        "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.");
    row("password longer than a login takes", here, databasePath, Operator, QByteArray(300, 'p') + "7#Wv9!",
        "Parametro del database troppo lungo (306 byte, al massimo 255)");
    row("password whose bytes are not UTF-8", here, databasePath, Operator,
        "Se\xffgr\xc3"
        "eto 7#Wv9!",
        "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.");
    // A login refusal names the password field, so this one logs in and is refused TABX.
    row("password holding a keyword-looking fragment", here, databasePath, Fragment, FragmentPassword.toUtf8(),
        "no permission for SELECT access to TABLE TABX");
}

void PasswordTest::failedStartNeverShowsThePassword()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, password);
    QFETCH(QString, message);
    // Bytes that do not decode turn into replacement characters, but the plain ending 7#Wv9! still
    // gives three runs to look for.
    const QString readable = QString::fromLocal8Bit(password);

    const FailedStart start = StartBothWays({argument});

    const QStringList expected{"Error\n" + StartPrefix + message};
    QVERIFY(!start.dialogReady);
    QCOMPARE(start.dialogReports, expected);
    QCOMPARE(start.programReports, expected);
    QCOMPARE(start.programExitCode, 1);
    QVERIFY(!shows(start.dialogReports.join(u'\n'), readable));
    QVERIFY(!shows(QString::fromUtf8(start.programOutput), readable));
    // Gone from the argument's memory, byte for byte, the rest of it kept.
    QCOMPARE(start.argumentMemory, QByteArray(argument).replace(password, QByteArray(password.size(), 'x')));
}

void PasswordTest::accentedLoginAndPathOpenTheDialog_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accentedFile");
    QTest::newRow("accented user name and password") << AccentedUser << AccentedPassword << false;
    QTest::newRow("database path with accented letters") << Operator << OperatorPassword << true;
}

// The client reads the attach's strings in the locale's encoding (UTF-8 here), not as
// code page 1252 bytes; the password leaves the process list all the same.
void PasswordTest::accentedLoginAndPathOpenTheDialog()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accentedFile);
    const QString argument = HostArgument(server->server(), accentedFile ? accentedPath : databasePath, user, password);
    OffscreenProgram program(argument);
    QVERIFY2(program.waitForWindow(), program.output().constData());
    QCOMPARE(program.reports(), QStringList());
    // Through isql: the user's name is held as UTF-8.
    QCOMPARE(server->querySql(databasePath, QString("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1 "
                                                    "AND MON$USER = '%2';")
                                                .arg(program.pid())
                                                .arg(user)),
             QString(accentedFile ? "0" : "1"));
    const QList<QByteArray> arguments = procFile(program.pid(), "cmdline");
    QVERIFY(arguments.size() >= 2);
    const QByteArray passwordBytes = password.toUtf8(); // overwritten byte for byte
    QCOMPARE(arguments[1], argument.toUtf8().replace(passwordBytes, QByteArray(passwordBytes.size(), 'x')));
    program.kill();
}

void PasswordTest::localeWithoutTheCharactersRefusesThem_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accentedFile");
    QTest::addColumn<QString>("message");
    QTest::newRow("accented user name") << AccentedUser << AccentedPassword << false
                                        << "Il nome utente contiene caratteri non rappresentabili nella codifica "
                                           "ANSI_X3.4-1968 della sessione: Ü";
    QTest::newRow("accented password") << Operator << AccentedPassword << false
                                       << "La password contiene caratteri non rappresentabili nella codifica "
                                          "ANSI_X3.4-1968 della sessione";
    QTest::newRow("database path with accented letters")
        << Operator << OperatorPassword << true
        << "Il nome del database contiene caratteri non rappresentabili nella codifica ANSI_X3.4-1968 della "
           "sessione: éà";
}

// In a locale whose encoding is ASCII (no UTF-8 locale to switch to: LOCPATH leads
// nowhere), what the client could not read is refused before the attach, naming the
// string and never the password's characters. Run by the entry that sets that locale.
void PasswordTest::localeWithoutTheCharactersRefusesThem()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accentedFile);
    QFETCH(QString, message);
    if (qEnvironmentVariable("LC_ALL") != "C" || !qEnvironmentVariableIsSet("LOCPATH"))
        QSKIP("needs LC_ALL=C and LOCPATH without locales (the entry password_test_ascii_locale)");
    const FailedStart start = StartBothWays(
        {HostArgument(server->server(), accentedFile ? accentedPath : databasePath, user, password).toUtf8()});
    const QStringList expected{"Error\n" + StartPrefix + message};
    QVERIFY(!start.dialogReady);
    QCOMPARE(start.dialogReports, expected);
    QCOMPARE(start.programReports, expected);
    QCOMPARE(start.programExitCode, 1);
}

QTEST_MAIN(PasswordTest)
#include "password_test.moc"
