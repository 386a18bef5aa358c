// The command-line argument turned into the parameter list, and the password
// concealed in the process's own argument memory.

#include "commandline/CommandLine.h"
#include "commandline/ProcessArguments.h"
#include "common/Exception.h"

#include <QTest>

// Checks how the single command-line argument becomes a parameter list and how the password in it
// is overwritten in place. The first tests cover the cut at spaces, the next ones the grouping of
// tokens into named values, the user code and the look-up by name. The last test hands over
// argument memory of its own and compares both the rewritten bytes and the parameters that were
// read. The tests run from tables of rows, except the one on the look-up, and no test depends on
// another.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void splitsAtEverySpace_data();
    void splitsAtEverySpace();
    void parsesTheArgument_data();
    void parsesTheArgument();
    void readsTheUserCode_data();
    void readsTheUserCode();
    void parameterListLooksUpWithoutRegardToCase();
    void concealsThePasswordInTheArgumentMemory_data();
    void concealsThePasswordInTheArgumentMemory();
};

namespace {

// Expected for a null argument. An argument that holds text but lacks parameters is answered by
// naming them instead.
const QString Usage =
    QStringLiteral("Parametri mancanti.\r\nUtilizzo:\r\n  Corvella.exe \"Codice_utente 1 DBServer <ip> DBalias <alias> "
                   "DBuser <utente> DBpassword <pwd>\"");

// The entries, or the failure's message when parsing fails.
QStringList parse(const QString& argument)
{
    try {
        // Success and failure both come back as a string list, so one comparison in
        // parsesTheArgument serves rows of either kind.
        return ParseCommandLineArgument(argument).entries();
    } catch (const Exception& failure) {
        return {QStringLiteral("FAILURE: ") + FailureMessage(failure)};
    }
}

// Must use the same prefix as parse(), or no failing row could match.
QStringList failure(const QString& message)
{
    return {QStringLiteral("FAILURE: ") + message};
}

} // namespace

void CommandLineTest::splitsAtEverySpace_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QList<qsizetype>>("offsetsAndLengths");
    QTest::newRow("empty: no token") << QByteArray() << QList<qsizetype>{};
    QTest::newRow("one token") << QByteArray("abc") << QList<qsizetype>{0, 3};
    // Four spaces give five tokens, three of them empty: (0,0), "a" at (1,1), (3,0) between the
    // two inner spaces, "bc" at (4,2) and (7,0) after the last space.
    QTest::newRow("a space at each end and two inside")
        << QByteArray(" a  bc ") << QList<qsizetype>{0, 0, 1, 1, 3, 0, 4, 2, 7, 0};
    // The tab, the byte FF and the byte 01 do not separate. The only space is at offset 3, so the
    // tokens are three bytes at 0 and two bytes at 4.
    QTest::newRow("tabs and other bytes belong to tokens")
        << QByteArray("\ta\xff b\x01") << QList<qsizetype>{0, 3, 4, 2};
}

void CommandLineTest::splitsAtEverySpace()
{
    QFETCH(QByteArray, argument);
    QFETCH(QList<qsizetype>, offsetsAndLengths);
    QList<qsizetype> bytes;
    // Spans are flattened to offset, length, offset, length, so a wrong count of tokens fails the
    // comparison as well as a wrong position.
    for (const TArgumentSpan& span : SplitAtSpaces(std::string_view(argument.constData(), argument.size())))
        bytes << span.offset << span.length;
    QCOMPARE(bytes, offsetsAndLengths);
    // The same argument as text, one UTF-16 unit per byte here, splits alike.
    QList<qsizetype> units;
    // Latin-1 maps each byte to exactly one UTF-16 unit, which lets the same expected numbers
    // serve for bytes and for text.
    for (const TArgumentToken& token : TokensOf(QString::fromLatin1(argument)))
        units << token.span.offset << token.span.length;
    QCOMPARE(units, offsetsAndLengths);
}

void CommandLineTest::parsesTheArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QStringList>("expected");

    // Names come back in lower case, values exactly as given. Rows that differ only in spelling,
    // spacing or order of repetition share this result.
    const QStringList standard = {"codice_utente=1", "dbserver=srv", "dbalias=dati", "dbuser=SYSDBA",
                                  "dbpassword=Secret"};
    QTest::newRow("no argument") << QString() << failure(Usage);
    QTest::newRow("usage text") << "Codice_utente 1 DBServer srv DBalias dati DBuser SYSDBA DBpassword Secret"
                                << standard;
    // A keyword with nothing after it counts as missing, so codice_utente is in the list too.
    QTest::newRow("unquoted list: only its first word arrives")
        << "Codice_utente" << failure("Parametri mancanti: codice_utente, dbserver, dbalias, dbuser, dbpassword");
    QTest::newRow("no keyword") << "just some words"
                                << failure("Parametri mancanti: codice_utente, dbserver, dbalias, dbuser, dbpassword");
    QTest::newRow("words before the first keyword are dropped")
        << "hello there codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret" << standard;
    QTest::newRow("keywords in any case, values keep theirs")
        << "CODICE_UTENTE 1 dbSERVER srv DbAlias dati dbuser SYSDBA DBPASSWORD Secret" << standard;
    // The text between two keywords is one value. The empty token between "my" and "data" has to
    // survive the joining, or the double space would shrink to one.
    QTest::newRow("a value of two words and a double space kept")
        << "codice_utente 1 dbserver srv dbalias my  data base dbuser SYSDBA dbpassword Secret"
        << QStringList{"codice_utente=1", "dbserver=srv", "dbalias=my  data base", "dbuser=SYSDBA",
                       "dbpassword=Secret"};
    QTest::newRow("blanks at the ends of values and of the argument dropped")
        << " codice_utente  1  dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret  " << standard;
    QTest::newRow("tabs are token characters, trimmed only at the ends")
        << "codice_utente 1 dbserver \tsrv\t dbalias da\tti dbuser SYSDBA dbpassword Secret"
        << QStringList{"codice_utente=1", "dbserver=srv", "dbalias=da\tti", "dbuser=SYSDBA", "dbpassword=Secret"};
    // dbserver keeps its second place although its final value comes last in the argument.
    QTest::newRow("repeated keyword with a value replaces in place")
        << "codice_utente 1 dbserver old dbalias dati dbuser SYSDBA dbpassword Secret dbserver srv" << standard;
    // The closing dbalias has no text after it, which sets an empty value, and an empty value
    // deletes the entry "dati" stored before.
    QTest::newRow("repeated keyword without a value removes it")
        << "codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret dbalias"
        << failure("Parametri mancanti: dbalias");
    QTest::newRow("user and password missing")
        << "codice_utente 1 dbserver srv dbalias dati" << failure("Parametri mancanti: dbuser, dbpassword");
    // DBUser is taken as a keyword here, so dbpassword stays empty. DBUser itself is followed by
    // nothing and thereby removes the earlier SYSDBA, which is why both names are reported.
    QTest::newRow("a value spelled like a keyword is a keyword")
        << "codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword DBUser"
        << failure("Parametri mancanti: dbuser, dbpassword");
    // A keyword has to be a whole token. "dbserver=x" is not one and so joins the text of
    // codice_utente, giving "1 dbserver=x".
    QTest::newRow("dbserver=x is value text")
        << "codice_utente 1 dbserver=x dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret"
        << QStringList{"codice_utente=1 dbserver=x", "dbserver=srv", "dbalias=dati", "dbuser=SYSDBA",
                       "dbpassword=Secret"};
    // Entries have the form name=value, so this one holds two equals signs and the name ends at
    // the first.
    QTest::newRow("a password with an equals sign")
        << "codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword a=b"
        << QStringList{"codice_utente=1", "dbserver=srv", "dbalias=dati", "dbuser=SYSDBA", "dbpassword=a=b"};
    // Parsing does not check that the code is a number; UserCodeOf turns such a text into 0 later.
    QTest::newRow("non-numeric user code accepted")
        << "codice_utente abc dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret"
        << QStringList{"codice_utente=abc", "dbserver=srv", "dbalias=dati", "dbuser=SYSDBA", "dbpassword=Secret"};
    // The unrecognised word and the x after it run on as text of dbalias, so dbuser is the only
    // name left without a value.
    QTest::newRow("only non-ASCII letters fold: DBÜSER is no keyword")
        << "codice_utente 1 dbserver srv dbalias dati DBÜSER x dbpassword Secret"
        << failure("Parametri mancanti: dbuser");
    // U+0130, the capital I with a dot, lower-cases to "i" under Unicode rules.
    QTest::newRow("CODİCE_UTENTE is no keyword")
        << "CODİCE_UTENTE 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword Secret"
        << failure("Parametri mancanti: codice_utente");
    // With full Unicode lower-casing the dotted capital could pass for a plain i. Here the word
    // stays part of dbserver's text and dbalias is reported.
    QTest::newRow("DBALİAS is no keyword")
        << "codice_utente 1 dbserver srv DBALİAS dati dbuser SYSDBA dbpassword Secret"
        << failure("Parametri mancanti: dbalias");
    // Trimming does not reach U+00A0, unlike the space, the tab and the code 1 of the other rows.
    QTest::newRow("a value ending in a no-break space keeps it")
        << "codice_utente 1 dbserver srv dbalias dati\u00a0 dbuser SYSDBA dbpassword Secret"
        << QStringList{"codice_utente=1", "dbserver=srv", "dbalias=dati\u00a0", "dbuser=SYSDBA", "dbpassword=Secret"};
    // The password has the same character in front, so the row covers both ends of a value.
    QTest::newRow("a value ending in code 1 loses it")
        << "codice_utente 1 dbserver srv dbalias dati\u0001 dbuser SYSDBA dbpassword \u0001Secret"
        << QStringList{"codice_utente=1", "dbserver=srv", "dbalias=dati", "dbuser=SYSDBA", "dbpassword=Secret"};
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
    // The value arrives as the single text "1 2". It is not read as far as the first blank, which
    // would give 1.
    QTest::newRow("two words") << "1 2" << 0;
    // The number is 2 to the power of 32, too large for the int that holds a user code.
    QTest::newRow("beyond 32 bits") << "4294967296" << 0;
}

void CommandLineTest::readsTheUserCode()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    // The other four parameters are there because parsing fails when one is missing, before a user
    // code could be read.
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
    // Positions count from 0 in the order of insertion: dbuser is 0, dbalias 1.
    QCOMPARE(params.indexOfName("DbAlias"), 1);
    QCOMPARE(params.indexOfName("dbpassword"), -1);
    QCOMPARE(params.value("dbpassword"), QString());
    // Setting an empty text removes the entry, and the name is matched without regard to case here
    // as well. Only dbalias remains.
    params.setValue("DBUSER", "");
    QCOMPARE(params.entries(), QStringList{"dbalias=dati"});
}

void CommandLineTest::concealsThePasswordInTheArgumentMemory_data()
{
#ifdef _WIN32
    // Skipping in the data function skips the whole test, so the columns below are not needed on
    // that platform.
    QSKIP("On Windows the argument is cut out of the process's command line, not taken from argv; the raw "
          "command line's tests conceal there");
#endif
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("concealed");
    // The seven characters of the password become seven x, so the length of the argument does not
    // change.
    QTest::newRow("plain") << QByteArray("codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword S3cr3t!")
                           << QByteArray("codice_utente 1 dbserver srv dbalias dati dbuser SYSDBA dbpassword xxxxxxx");
    // Concealment goes by position, not by searching for the text: of the four values "p" only the
    // one after DBPassword changes.
    QTest::newRow("other values spelled alike are kept")
        << QByteArray("codice_utente 1 dbserver p dbalias p dbuser p DBPassword  p  dbalias p")
        << QByteArray("codice_utente 1 dbserver p dbalias p dbuser p DBPassword  x  dbalias p");
    // The replaced password is still readable in memory and has to go too. "new one" is one value,
    // so its inner space is covered: seven x.
    QTest::newRow("both of two passwords, the one in use and the one it replaced")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword old dbpassword new one")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword xxx dbpassword xxxxxxx");
    // Counted in bytes: two letters, FF, FE, a space, two letters and C3 make eight x. A count of
    // decoded characters could come out differently.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword ab\xff\xfe cd\xc3")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword xxxxxxxx");
    QTest::newRow("a password holding a keyword-looking fragment")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword xdbpasswordx")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword xxxxxxxxxxxx");
    QTest::newRow("a password that also stands earlier in the argument")
        << QByteArray("codice_utente 1 dbserver pw dbalias a dbuser u dbpassword pw")
        << QByteArray("codice_utente 1 dbserver pw dbalias a dbuser u dbpassword xx");
    // Only the trimmed value is covered: "p", two spaces and "w" give four x, while the tab before
    // and the tab and space after are kept.
    QTest::newRow("tabs and spaces around the password stay")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword \tp  w\t ")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword \txxxx\t ");
    // Reading and concealing do not wait for the check that all parameters are present.
    QTest::newRow("concealed also when a parameter is missing")
        << QByteArray("dbpassword S3cr3t! dbuser") << QByteArray("dbpassword xxxxxxx dbuser");
    // The parameter list no longer holds this password, but the argument memory does, so
    // concealment cannot work from the final list.
    QTest::newRow("a password a later empty keyword removed")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword S3cr3t! dbpassword")
        << QByteArray("codice_utente 1 dbserver s dbalias a dbuser u dbpassword xxxxxxx dbpassword");
    QTest::newRow("no password given") << QByteArray("codice_utente 1 dbserver s dbpassword")
                                       << QByteArray("codice_utente 1 dbserver s dbpassword");
}

void CommandLineTest::concealsThePasswordInTheArgumentMemory()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, concealed);
    // The copy shares its bytes with argument until argument.data() below detaches them, so it
    // keeps the original text while the test memory is rewritten.
    const QByteArray given = argument;
    char program[] = "Corvella";
    // Laid out as main() receives it: the program's name, one argument and a closing null pointer,
    // with a count of 2.
    char* argv[] = {program, argument.data(), nullptr};
    TProcessArguments arguments(2, argv);

    const TCommandLine commandLine = ReadProcessCommandLine(arguments);

    QCOMPARE(QByteArray(argv[1]), concealed);
    // The parameters keep the password as it was given.
    const TParameterList fromText = ReadCommandLine(TokensOf(QString::fromLocal8Bit(given))).params;
    // Concealment must not run before the values have been taken, or the password would arrive
    // here as a row of x.
    QCOMPARE(commandLine.params.entries(), fromText.entries());
}

// These tests need no application object, so none is created.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
