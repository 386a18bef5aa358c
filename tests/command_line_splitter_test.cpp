// The raw command line cut into arguments by the host's rule, and the place in the
// line each character of an argument came from.

#include "dialog/CommandLineSplitter.h"

#include <QTest>

class CommandLineSplitterTest : public QObject {
    Q_OBJECT

private slots:
    void cutsTheLineIntoArguments_data();
    void cutsTheLineIntoArguments();
    void eachCharacterKnowsItsPlaceInTheLine_data();
    void eachCharacterKnowsItsPlaceInTheLine();
};

namespace {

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
    QTest::newRow("tabs and other controls separate") << "p\ta\x01"
                                                         "b\x1f"
                                                         "c\r\nd"
                                                      << QStringList{"p", "a", "b", "c", "d"};
    QTest::newRow("leading and trailing blanks") << "  p a  " << QStringList{"p", "a"};
    QTest::newRow("quoted keyword list is one argument")
        << R"(p "Codice_utente 1 DBServer srv DBalias dati DBuser SYSDBA DBpassword Secret")"
        << QStringList{"p", "Codice_utente 1 DBServer srv DBalias dati DBuser SYSDBA DBpassword Secret"};
    QTest::newRow("quote toggles mid argument and is dropped") << R"(p "a b"c)" << QStringList{"p", "a bc"};
    QTest::newRow("quotes inside a word") << R"(p a"b c"d e)" << QStringList{"p", "ab cd", "e"};
    QTest::newRow("pair of quotes alone does not count") << R"(p "")" << QStringList{"p"};
    QTest::newRow("pair of quotes before an argument") << R"(p "" x)" << QStringList{"p", "x"};
    QTest::newRow("two pairs in a row do not count") << R"(p """" x)" << QStringList{"p", "x"};
    QTest::newRow("pair glued to a word leaves the word") << R"(p ""x)" << QStringList{"p", "x"};
    QTest::newRow("three quotes: empty argument, quoting still on") << R"(p """ x)" << QStringList{"p", " x"};
    QTest::newRow("lone quote at the end is an empty argument") << R"(p ")" << QStringList{"p", ""};
    QTest::newRow("quoted blank is an argument") << R"(p " ")" << QStringList{"p", " "};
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
    qsizetype previous = -1;
    for (const TSplitArgument& argument : arguments) {
        QCOMPARE(argument.positions.size(), argument.text.size());
        for (qsizetype index = 0; index < argument.text.size(); ++index) {
            const qsizetype place = argument.positions[index];
            QVERIFY2(place > previous, qPrintable(QStringLiteral("place %1 after %2").arg(place).arg(previous)));
            QCOMPARE(line[place], argument.text[index]);
            previous = place;
        }
    }
}

QTEST_APPLESS_MAIN(CommandLineSplitterTest)

#include "command_line_splitter_test.moc"
