// The command-line argument turned into the parameter list, and the password
// concealed in the process's own argument memory.

#include "dialog/CommandLine.h"
#include "dialog/Exception.h"
#include "dialog/ProcessArguments.h"

#include <QTest>

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parsesTheArgument_data();
    void parsesTheArgument();
    void readsTheUserCode_data();
    void readsTheUserCode();
    void parameterListLooksUpWithoutRegardToCase();
    void concealsThePasswordInTheArgumentMemory_data();
    void concealsThePasswordInTheArgumentMemory();
};

namespace {

const QString Usage =
    QStringLiteral("Parametri mancanti.\r\nUtilizzo:\r\n  Corvella.exe \"Codice_utente 1 DBServer <ip> DBalias <alias> "
                   "DBuser <utente> DBpassword <pwd>\"");

// The entries, or the failure's message when parsing fails.
QStringList parse(const QString& argument)
{
    try {
        return ParseCommandLineArgument(argument).entries();
    } catch (const Exception& failure) {
        return {QStringLiteral("FAILURE: ") + FailureMessage(failure)};
    }
}

QStringList failure(const QString& message)
{
    return {QStringLiteral("FAILURE: ") + message};
}

} // namespace

void CommandLineTest::parsesTheArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("expected");

    const QStringList standard = {"codice_utente=1", "dbserver=srv", "dbalias=dati", "dbuser=SYSDBA",
                                  "dbpassword=Secret"};
    QTest::newRow("no argument") << QString() << failure(Usage);
    QTest::newRow("usage text") << "Codice_utente 1 DBServer srv DBalias dati DBuser SYSDBA DBpassword Secret"
                                << standard;
    QTest::newRow("unquoted list: only its first word arrives")
        << "Codice_utente" << failure("Parametri mancanti: codice_utente, dbserver, dbalias, dbuser, dbpassword");
    QTest::newRow("no keyword") << "just some words"
                                << failure("Parametri mancanti: codice_utente, dbserver, dbalias, dbuser, dbpassword");
    QTest::newRow("words before the first keyword are dropped")
        << "hello there codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret" << standard;
    QTest::newRow("keywords in any case, values keep theirs")
        << "CODICE_UTENTE 1 dbSERVER srv DbAlias dati dbuser SYSDBA DBPASSWORD Secret" << standard;
    QTest::newRow("a value of two words and a double space kept")
        << "codice_utente 1 dbserver srv dbalias my  data base dbuser SYSDBA dbpassword Secret"
        << QStringList{"codice_utente=1", "dbserver=srv", "dbalias=my  data base", "dbuser=SYSDBA",
                       "dbpassword=Secret"};
    QTest::newRow("blanks at the ends of values and of the argument dropped")
        << " codice_utente  1  dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret  " << standard;
    QTest::newRow("tabs are token characters, trimmed only at the ends")
        << "codice_utente 1 dbserver \tsrv\t dbalias da\tti dbuser SYSDBA dbpassword Secret"
        << QStringList{"codice_utente=1", "dbserver=srv", "dbalias=da\tti", "dbuser=SYSDBA", "dbpassword=Secret"};
    QTest::newRow("repeated keyword with a value replaces in place")
        << "codice_utente 1 dbserver old dbalias dati dbuser SYSDBA dbpassword Secret dbserver srv" << standard;
    QTest::newRow("repeated keyword without a value removes it")
        << "codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret dbalias"
        << failure("Parametri mancanti: dbalias");
    QTest::newRow("user and password missing")
        << "codice_utente 1 dbserver srv dbalias dati" << failure("Parametri mancanti: dbuser, dbpassword");
    QTest::newRow("a value spelled like a keyword is a keyword")
        << "codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword DBUser"
        << failure("Parametri mancanti: dbuser, dbpassword");
    QTest::newRow("dbserver=x is value text")
        << "codice_utente 1 dbserver=x dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret"
        << QStringList{"codice_utente=1 dbserver=x", "dbserver=srv", "dbalias=dati", "dbuser=SYSDBA",
                       "dbpassword=Secret"};
    QTest::newRow("a password with an equals sign")
        << "codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword a=b"
        << QStringList{"codice_utente=1", "dbserver=srv", "dbalias=dati", "dbuser=SYSDBA", "dbpassword=a=b"};
    QTest::newRow("non-numeric user code accepted")
        << "codice_utente abc dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret"
        << QStringList{"codice_utente=abc", "dbserver=srv", "dbalias=dati", "dbuser=SYSDBA", "dbpassword=Secret"};
    QTest::newRow("only non-ASCII letters fold: DBÜSER is no keyword")
        << "codice_utente 1 dbserver srv dbalias dati DBÜSER x dbpassword Secret"
        << failure("Parametri mancanti: dbuser");
}

void CommandLineTest::parsesTheArgument()
{
    QFETCH(QString, argument);
    QFETCH(QStringList, expected);
    QCOMPARE(parse(argument), expected);
}

void CommandLineTest::readsTheUserCode_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << "42" << 42;
    QTest::newRow("negative") << "-7" << -7;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("two words") << "1 2" << 0;
    QTest::newRow("beyond 32 bits") << "4294967296" << 0;
}

void CommandLineTest::readsTheUserCode()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    const TParameterList params = ParseCommandLineArgument(
        "codice_utente " + value + " dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret");
    QCOMPARE(UserCodeOf(params), expected);
}

void CommandLineTest::parameterListLooksUpWithoutRegardToCase()
{
    TParameterList params;
    params.setValue("dbuser", "Mario");
    params.setValue("dbalias", "dati");
    QCOMPARE(params.value("DBUSER"), QString("Mario"));
    QCOMPARE(params.indexOfName("DbAlias"), 1);
    QCOMPARE(params.indexOfName("dbpassword"), -1);
    QCOMPARE(params.value("dbpassword"), QString());
    params.setValue("DBUSER", "");
    QCOMPARE(params.entries(), QStringList{"dbalias=dati"});
}

void CommandLineTest::concealsThePasswordInTheArgumentMemory_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("concealed");
    QTest::newRow("plain") << QByteArray("codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword S3cr3t!")
                           << QByteArray("codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword xxxxxxx");
    QTest::newRow("other values spelled alike are kept")
        << QByteArray("codice_utente 1 dbserver p dbalias p dbuser p DBPassword  p  dbalias p")
        << QByteArray("codice_utente 1 dbserver p dbalias p dbuser p DBPassword  x  dbalias p");
    QTest::newRow("the last of two passwords is the one in use")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword old dbpassword new one")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword old dbpassword xxxxxxx");
}

void CommandLineTest::concealsThePasswordInTheArgumentMemory()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, concealed);
    char program[] = "Corvella";
    char* argv[] = {program, argument.data(), nullptr};
    TProcessArguments arguments(2, argv);
    const TParameterList params = ParseCommandLineArgument(arguments.first());

    arguments.concealValueOf("dbpassword", params.value("dbpassword"));

    QCOMPARE(QByteArray(argv[1]), concealed);
    QVERIFY(!params.value("dbpassword").contains(u'x'));
}

QTEST_APPLESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
