// Signs of life while the operator waits: the start's progress window and the save's
// busy line hold an indeterminate progress bar for as long as the wait lasts, and
// from a few seconds on their text ends with the seconds waited, one more each second,
// after the setting read or written; both go when the wait ends. The dialog runs on
// the offscreen platform against the private server, through a loopback relay that
// the test stalls or cuts, or held up at a row that another attachment has updated
// and not committed.

#include "support/AwaitedSave.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/LinkProxy.h"
#include "support/ModalReports.h"
#include "support/ProgramArguments.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"
#include "support/Waits.h"

#include "dialog/SettingsCatalogue.h"
#include "dialog/UMain.h"
#include "storage/WaitTimings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

namespace {

const QString Operator = "CORVELLA";
const QString OperatorPassword = "Attesa#Lunga4";
// "Porta per socket predefinita", the fifth: the save waits there.
constexpr qsizetype HeldSetting = 4;
constexpr qsizetype Settings = qsizetype(SettingsCatalogue.size());
// A bound against hanging for what must come, not a measure: the machine may be loaded.
constexpr int Patience = 60'000;
// Short waits: the seconds waited show from the start, one more each second.
const TWaitTimings Short{
    .stalledAfter = 1s, .showProgressAfter = 100ms, .showBusyLineAfter = 100ms, .showSecondsFrom = 0s};
// The text gains the seconds once this many have passed.
const qint64 SecondsShownFrom = Short.showSecondsFrom.count();

// What a wait shows, found by the name its indicator was given ("Stato", "Salvataggio").
struct Indicator {
    Indicator(const QWidget* window, const QString& name)
        : label(window->findChild<QLabel*>("lbl" + name)), bar(window->findChild<QProgressBar*>("pb" + name)),
          tick(window->findChild<QTimer*>("tmr" + name))
    {
    }
    bool found() const { return label && bar && tick; }
    // The bar shows and moves, and the timer that counts the seconds runs.
    bool moving() const { return bar->isVisible() && bar->minimum() == 0 && bar->maximum() == 0 && tick->isActive(); }

    QLabel* label;
    QProgressBar* bar;
    QTimer* tick;
};

// Empty when the label behaves as a wait's text should, watched until it has shown
// two counts of seconds: `base` alone, then from SecondsShownFrom on `base` followed by
// " (N s)", one more each second; never more seconds than `clock` (started no later
// than the wait) has counted. Otherwise what it showed wrong.
QString CountsTheSeconds(const QLabel* label, const QString& base, const QElapsedTimer& clock)
{
    static const QRegularExpression withSeconds("^(.*) \\((\\d+) s\\)$");
    QList<qint64> counts;
    QElapsedTimer watched;
    watched.start();
    while (counts.size() < 2) {
        const QString text = label->text();
        const qint64 waited = clock.elapsed(); // read after the text: never older than it
        if (text == base) {
            if (!counts.isEmpty())
                return QString("the seconds went away: \"%1\"").arg(text);
        } else {
            const QRegularExpressionMatch match = withSeconds.match(text);
            if (!match.hasMatch() || match.captured(1) != base)
                return QString("\"%1\" is not \"%2\" with the seconds").arg(text, base);
            const qint64 seconds = match.captured(2).toLongLong();
            if (seconds < SecondsShownFrom || seconds * 1000 > waited)
                return QString("\"%1\" after %2 ms of waiting").arg(text).arg(waited);
            if (counts.isEmpty() || seconds != counts.last()) {
                if (!counts.isEmpty() && seconds != counts.last() + 1)
                    return QString("%1 s came after %2 s").arg(seconds).arg(counts.last());
                counts << seconds;
            }
        }
        if (watched.elapsed() > Patience)
            return QString("after %1 ms still \"%2\"").arg(waited).arg(text);
        QTest::qWait(20);
    }
    return {};
}

} // namespace

class WaitingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void waitingStartShowsAMovingBarAndTheSecondsWaited();
    void waitingSaveShowsAMovingBarAndTheSecondsWaited_data();
    void waitingSaveShowsAMovingBarAndTheSecondsWaited();

private:
    QString argumentThrough(const TLinkProxy& proxy) const;

    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
};

void WaitingTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    server->createUser(Operator, OperatorPassword);
    databasePath = server->createDatabase("waiting.fdb", RecommendedSchema() + "GRANT ALL ON TABX TO CORVELLA;");
    const auto database = Connect(*server, databasePath);
    QStringList statements;
    for (qsizetype index = 0; index < Settings; ++index)
        statements << QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL)")
                          .arg(index + 1)
                          .arg(settingName(index), oldText(index));
    ExecSql(*database, statements);
}

void WaitingTest::cleanupTestCase()
{
    server.reset();
}

QString WaitingTest::argumentThrough(const TLinkProxy& proxy) const
{
    return HostArgument(proxy.server(), databasePath, Operator, OperatorPassword);
}

void WaitingTest::waitingStartShowsAMovingBarAndTheSecondsWaited()
{
    TLinkProxy proxy(quint16(server->port()));
    proxy.stall(); // the server seems to accept, and then says nothing
    ProgramArguments arguments(argumentThrough(proxy));
    ModalReports reports;
    QElapsedTimer clock;
    // Checks what the window shows while the start waits; the empty text when all is well.
    const auto whileItWaits = [&](QWidget* window) -> QString {
        const Indicator shown(window, "Stato");
        if (!shown.found())
            return "the progress window holds no indicator";
        if (!shown.moving())
            return "the progress window's bar does not move";
        // Connecting, for as long as the link is stalled.
        const QString connecting = QString("Connessione a %1:%2 in corso…").arg(proxy.server(), databasePath);
        if (QString problem = CountsTheSeconds(shown.label, connecting, clock); !problem.isEmpty())
            return problem;
        // Reading, held up at one of the settings: it keeps its place before the seconds.
        proxy.setDelay(100ms);
        proxy.resume();
        if (!QTest::qWaitFor([&] { return shown.label->text().startsWith("Lettura di "); }, Patience))
            return "no setting was read: " + shown.label->text();
        proxy.stall();
        QTest::qWait(300); // what was on its way when the link stalled arrives
        static const QRegularExpression reading("^(Lettura di \"[^\"]+\" in corso…) \\(\\d+ s\\)$");
        const QRegularExpressionMatch match = reading.match(shown.label->text());
        if (!match.hasMatch())
            return "reading shows " + shown.label->text();
        if (QString problem = CountsTheSeconds(shown.label, match.captured(1), clock); !problem.isEmpty())
            return problem;
        if (!shown.moving())
            return "the progress window's bar stopped while the start waits";
        return {};
    };
    QString problem = "the progress window never showed";
    const OnProgress whenShown([&](QWidget* window) {
        problem = whileItWaits(window);
        // Whatever it showed, the start goes on to its end.
        proxy.setDelay(0ms);
        proxy.resume();
    });
    clock.start();
    TfrmMain dialog(arguments.arguments(), QStringList(), Short);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The start ended: the window went, its bar and its timer with it.
    QVERIFY(dialog.readyToSave());
    QVERIFY(reports.reports.isEmpty());
    QCOMPARE(progressWindow(false), nullptr);
}

void WaitingTest::waitingSaveShowsAMovingBarAndTheSecondsWaited_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("the save ends") << "ends";
    QTest::newRow("the save fails") << "fails";
    QTest::newRow("the save is interrupted") << "interrupted";
}

void WaitingTest::waitingSaveShowsAMovingBarAndTheSecondsWaited()
{
    QFETCH(QString, end);
    auto proxy = std::make_unique<TLinkProxy>(quint16(server->port()));
    StartedDialog dialog(argumentThrough(*proxy), ibx::ClientLibrary::defaultFileNames(), Short);
    QVERIFY(dialog.isOpen());
    auto* busyLine = dialog->findChild<QWidget*>("PanelSalvataggio");
    const Indicator shown(&*dialog, "Salvataggio");
    QVERIFY(shown.found());
    // Nothing of it runs before a save.
    QVERIFY(!busyLine->isVisible());
    QVERIFY(!shown.tick->isActive());
    HeldRow held(*server, databasePath, HeldSetting);

    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(busyLine->isVisible(), Patience);
    QVERIFY(shown.moving());
    // Waiting at the held row, for as long as it is held.
    const QString writing = "Salvataggio di \"Porta per socket predefinita\" in corso…";
    QTRY_VERIFY_WITH_TIMEOUT(shown.label->text().startsWith(writing), Patience);
    const QString problem = CountsTheSeconds(shown.label, writing, clock);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(shown.moving());

    if (end == "ends")
        held.release();
    else if (end == "fails")
        proxy->cut();
    else
        dialog->findChild<QPushButton*>("btnInterrompi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog->isVisible(), end != "ends"); // a save that ends closes the dialog
    QCOMPARE(dialog.reports().size(), end == "ends" ? 0 : 1);
    // The busy line went, its bar and its timer with it.
    QVERIFY(busyLine->isHidden());
    QVERIFY(!shown.bar->isVisible());
    QVERIFY(!shown.tick->isActive());
}

QTEST_MAIN(WaitingTest)
#include "waiting_test.moc"
