// What the real program does with the arguments it is started with: the first one is
// the host's and reaches the parser as it was given, whatever it looks like.

#include "support/FailedStart.h"

#include <QTest>

class StartArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    void firstArgumentReachesTheParserUnchanged_data();
    void firstArgumentReachesTheParserUnchanged();
};

void StartArgumentsTest::firstArgumentReachesTheParserUnchanged_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QString>("message");
    const QString noKeyword = "Parametri mancanti: codice_utente, dbserver, dbalias, dbuser, dbpassword";
    // Qt's own options: taken out by Qt, they would leave no argument (the usage text).
    QTest::newRow("-reverse") << QList<QByteArray>{"-reverse"} << noKeyword;
    QTest::newRow("-style x") << QList<QByteArray>{"-style", "x"} << noKeyword;
    QTest::newRow("-style before the keyword list")
        << QList<QByteArray>{"-style", "Codice_utente 1 DBServer s DBalias a DBuser u DBpassword p"} << noKeyword;
    QTest::newRow("--platform offscreen") << QList<QByteArray>{"--platform", "offscreen"} << noKeyword;
    QTest::newRow("no argument")
        << QList<QByteArray>{}
        << "Parametri mancanti.\r\nUtilizzo:\r\n  Corvella.exe \"Codice_utente 1 DBServer <ip> "
           "DBalias <alias> DBuser <utente> DBpassword <pwd>\"";
}

void StartArgumentsTest::firstArgumentReachesTheParserUnchanged()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QString, message);

    const FailedStart start = StartBothWays(arguments);

    const QStringList expected{"Error\nImpossibile inizializzare Corvella:\r\n" + message};
    QCOMPARE(start.dialogReports, expected);
    QCOMPARE(start.programReports, expected);
    QCOMPARE(start.programExitCode, 1);
}

QTEST_MAIN(StartArgumentsTest)
#include "start_arguments_test.moc"
