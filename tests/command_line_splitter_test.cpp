// The raw command line (as Windows keeps it) cut into arguments by the host's rule,
// the place in the line each character of an argument came from, and the password
// overwritten there.

#include "commandline/CommandLine.h"
#include "commandline/WindowsCommandLineSplitter.h"
#include "commandline/WindowsRawCommandLine.h"

#include <string>

#include <QTest>

// Follows a raw command line through three stages: SplitCommandLine cuts it into arguments and
// records where each character stood, ReadCommandLine finds the password spans among the tokens,
// and TRawCommandLine overwrites those spans in the caller's buffer. The stages depend on each
// other, since a wrong place recorded by the first would make the last overwrite the wrong
// characters. The cutting and the places are therefore tested on their own before the concealment
// that rests on them.
class CommandLineSplitterTest : public QObject {
    Q_OBJECT

private slots:
    void cutsTheLineIntoArguments_data();
    void cutsTheLineIntoArguments();
    void eachCharacterKnowsItsPlaceInTheLine_data();
    void eachCharacterKnowsItsPlaceInTheLine();
    void concealsThePasswordInTheLine_data();
    void concealsThePasswordInTheLine();
};

namespace {

// Drops the recorded places, so that a row can state its expectation as a plain list of strings.
QStringList textsOf(const QList<TSplitArgument>& arguments)
{
    QStringList texts;
    for (const TSplitArgument& argument : arguments)
        texts << argument.text;
    return texts;
}

} // namespace

void CommandLineSplitterTest::cutsTheLineIntoArguments_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("empty line") << "" << QStringList{};
    QTest::newRow("only blanks and controls") << " \t\r\n\x01 " << QStringList{};
    QTest::newRow("program alone") << "Corvella.exe" << QStringList{"Corvella.exe"};
    QTest::newRow("quoted program path with a space")
        << R"("C:\Program Files\Corvella.exe" x)" << QStringList{R"(C:\Program Files\Corvella.exe)", "x"};
    QTest::newRow("runs of blanks separate once") << "p   a  b" << QStringList{"p", "a", "b"};
    // The literal is split after \x01 and \x1f because a hex escape takes in every hex digit that
    // follows: "\x01b" would be one character, not a control and a b.
    QTest::newRow("tabs and other controls separate") << "p\ta\x01"
                                                         "b\x1f"
                                                         "c\r\nd"
                                                      << QStringList{"p", "a", "b", "c", "d"};
    QTest::newRow("leading and trailing blanks") << "  p a  " << QStringList{"p", "a"};
    QTest::newRow("quoted keyword list is one argument")
        << R"(p "Codice_utente 1 DBServer srv DBalias dati DBuser SYSDBA DBpassword Secret")"
        << QStringList{"p", "Codice_utente 1 DBServer srv DBalias dati DBuser SYSDBA DBpassword Secret"};
    // The closing quote does not end the argument; only a separator outside quotes does, so c is
    // joined to "a b".
    QTest::newRow("quote toggles mid argument and is dropped") << R"(p "a b"c)" << QStringList{"p", "a bc"};
    QTest::newRow("quotes inside a word") << R"(p a"b c"d e)" << QStringList{"p", "ab cd", "e"};
    // Compare the lone quote at the end, a few rows down: a pair before an argument is skipped and
    // yields nothing, while a single quote starts an argument that may stay empty.
    QTest::newRow("pair of quotes alone does not count") << R"(p "")" << QStringList{"p"};
    QTest::newRow("pair of quotes before an argument") << R"(p "" x)" << QStringList{"p", "x"};
    QTest::newRow("two pairs in a row do not count") << R"(p """" x)" << QStringList{"p", "x"};
    QTest::newRow("pair glued to a word leaves the word") << R"(p ""x)" << QStringList{"p", "x"};
    // The first two quotes are skipped as a pair and the third opens quoting, so the blank after
    // it belongs to the argument, giving " x".
    QTest::newRow("three quotes: empty argument, quoting still on") << R"(p """ x)" << QStringList{"p", " x"};
    QTest::newRow("lone quote at the end is an empty argument") << R"(p ")" << QStringList{"p", ""};
    QTest::newRow("quoted blank is an argument") << R"(p " ")" << QStringList{"p", " "};
    // The backslash is kept and the quote after it still opens quoting, which draws the blank and
    // the b into the same argument.
    QTest::newRow("backslash escapes nothing") << R"(p a\" b)" << QStringList{"p", R"(a\ b)"};
    QTest::newRow("backslashes before a quote stay") << R"(p "a\\" b)" << QStringList{"p", R"(a\\)", "b"};
    QTest::newRow("unclosed quote runs to the end") << "p \"a\tb c" << QStringList{"p", "a\tb c"};
    QTest::newRow("tabs inside quotes belong to the argument")
        << "p \"codice_utente\t1 dbserver srv\"" << QStringList{"p", "codice_utente\t1 dbserver srv"};
    QTest::newRow("non-ASCII text kept") << QString::fromUtf8("p \"dbalias café € ü\"")
                                         << QStringList{"p", QString::fromUtf8("dbalias café € ü")};
}

void CommandLineSplitterTest::cutsTheLineIntoArguments()
{
    QFETCH(QString, line);
    QFETCH(QStringList, arguments);

    QCOMPARE(textsOf(SplitCommandLine(line)), arguments);
}

void CommandLineSplitterTest::eachCharacterKnowsItsPlaceInTheLine_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("plain") << "p abc def";
    // Gives p at 2, "a bc" at 6, 7, 8 and 10, and "de f" at 14, 16, 17 and 18. The gaps are the
    // dropped quotes.
    QTest::newRow("quoted with inner quotes") << R"(  p  "a b"c ""d"e f"  )";
    QTest::newRow("pairs skipped before") << "p \"\" \"\"\"\" x\ty";
}

// Every character of every argument is the character found at its recorded place, and
// the places rise, so overwriting them in the line changes exactly that argument.
void CommandLineSplitterTest::eachCharacterKnowsItsPlaceInTheLine()
{
    QFETCH(QString, line);

    const QList<TSplitArgument> arguments = SplitCommandLine(line);
    QVERIFY(!arguments.isEmpty());
    // One below the first valid place, so an argument may begin at 0. It is not reset between
    // arguments, which makes the places rise over the whole line.
    qsizetype previous = -1;
    for (const TSplitArgument& argument : arguments) {
        // Checked first because the loop below indexes positions by the length of the text.
        QCOMPARE(argument.positions.size(), argument.text.size());
        for (qsizetype index = 0; index < argument.text.size(); ++index) {
            const qsizetype place = argument.positions[index];
            QVERIFY2(place > previous, qPrintable(QStringLiteral("place %1 after %2").arg(place).arg(previous)));
            QCOMPARE(line[place], argument.text[index]);
            previous = place;
        }
    }
}

void CommandLineSplitterTest::concealsThePasswordInTheLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("concealed");

    // Everything up to the password, so that the rows differ only in what follows the last
    // keyword.
    const QString given = QStringLiteral("codice_utente 1 dbserver s dbalias a dbuser u dbpassword ");
    QTest::newRow("quoted argument") << "p \"" + given + "Secret\""
                                     << "p \"" + given + "xxxxxx\"";
    // Quotes are not part of the argument's text and have no recorded place, so six letters become
    // six x's around them.
    QTest::newRow("quotes inside the password stay") << "p \"" + given + "Se\"c\"ret\""
                                                     << "p \"" + given + "xx\"x\"xxx\"";
    QTest::newRow("a pair of quotes inside it stays") << "p \"" + given + "Sec\"\"ret\" x"
                                                      << "p \"" + given + "xxx\"\"xxx\" x";
    // The span runs from p to w and includes the tab between them, hence three x's; the blanks at
    // its edges lie outside.
    QTest::newRow("a tab inside it goes, blanks around it stay") << "p \"" + given + "\tp\tw \""
                                                                 << "p \"" + given + "\txxx \"";
    QTest::newRow("the same text in a later argument stays") << "p \"" + given + "pw\" pw"
                                                             << "p \"" + given + "xx\" pw";
    QTest::newRow("the same text earlier in the argument stays")
        << "p \"codice_utente 1 dbserver pw dbalias a dbuser u dbpassword pw\""
        << "p \"codice_utente 1 dbserver pw dbalias a dbuser u dbpassword xx\"";
    // Reading starts after the program's name, so a keyword inside that name does not count.
    QTest::newRow("the program's name is not the first argument") << "\"dbpassword pw\" \"" + given + "pw\""
                                                                  << "\"dbpassword pw\" \"" + given + "xx\"";
    QTest::newRow("skipped pairs of quotes before the argument") << "p \"\" \"" + given + "pw\""
                                                                 << "p \"\" \"" + given + "xx\"";
    // Places count UTF-16 units: one for a, two for the emoji and one for b make four x's.
    QTest::newRow("a character outside the BMP is two units")
        << "p \"" + given + QString::fromUtf8("a\U0001F600b\"") << "p \"" + given + "xxxx\"";
    // Each value gets its own span, and the first ends where the keyword is repeated.
    QTest::newRow("both of two passwords") << "p \"" + given + "old dbpassword new\""
                                           << "p \"" + given + "xxx dbpassword xxx\"";
    // A keyword with no value yields no span, so the line has to stay as it was.
    QTest::newRow("no password given") << "p \"codice_utente 1 dbpassword\""
                                       << "p \"codice_utente 1 dbpassword\"";
}

// The span the parser reports is overwritten in the line itself, and the line still
// cuts into the same arguments.
void CommandLineSplitterTest::concealsThePasswordInTheLine()
{
    QFETCH(QString, line);
    QFETCH(QString, concealed);
    // A writable copy that conceal changes in place. It has to outlive commandLine and keep its
    // size, because commandLine is given only a pointer to its characters.
    std::u16string buffer = line.toStdU16String();
    TRawCommandLine<char16_t> commandLine(buffer.data());

    // Must come before conceal, since the parser needs the original text to find the spans and
    // read the values.
    const TCommandLine read = ReadCommandLine(commandLine.firstTokens());
    for (const TArgumentSpan& password : read.passwords)
        commandLine.conceal(password);

    QCOMPARE(QString::fromStdU16String(buffer), concealed);
    // Overwriting may not add or remove a quote or separator, either of which could change the
    // number of arguments.
    QCOMPARE(SplitCommandLine(concealed).size(), SplitCommandLine(line).size());
    // What the parser read keeps the password as it was given.
    const TCommandLine again = ReadCommandLine(TokensOf(SplitCommandLine(line).value(1).text));
    // Parses the untouched line anew, where argument 1 is the first after the program's name, and
    // compares it with values read before the buffer was overwritten.
    QCOMPARE(read.params.entries(), again.params.entries());
}

// Runs without an application object, so a test that needs an event loop would call for another
// main macro.
QTEST_APPLESS_MAIN(CommandLineSplitterTest)

#include "command_line_splitter_test.moc"
