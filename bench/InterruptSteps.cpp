/*
 * Drives the real dialog through a save on a delayed link, interrupts it and measures how soon the
 * report appears. InterruptOnce does one run: it starts the save, clicks the interruption once the
 * busy line shows, and reads from the report how far the save got. ReportWatch, filtering the
 * application's events, notes the moment of the report and closes it, so that no run waits for an
 * operator. ReportInterruption repeats the run and sums up.
 */
#include "InterruptSteps.h"

#include "Alternation.h"
#include "Report.h"

#include "dialog/SettingsCatalogue.h"
#include "dialog/UMain.h"
#include "support/FirebirdServer.h"
#include "support/LinkProxy.h"
#include "support/ProgramArguments.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// When a message box shows, and its text; closes it with "OK" as the operator would.
class ReportWatch : public QObject {
public:
    ReportWatch() { QApplication::instance()->installEventFilter(this); }
    ~ReportWatch() override { QApplication::instance()->removeEventFilter(this); }

    std::optional<Stopwatch> shownSince; // none until a report shows
    QString text;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (!box || event->type() != QEvent::Show)
            return false;
        shownSince.emplace();
        text = box->text();
        // The filter sees Show before the box does, so the click is left to the event loop. With
        // `box` as context it is dropped if the box is gone by then.
        QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        return false;
    }
};

struct Interruption {
    double milliseconds;
    int written;
};

Interruption InterruptOnce(const FirebirdServer& server, const QString& filled, std::chrono::milliseconds oneWay)
{
    // Declared first so that it outlives the dialog, whose connection runs through it.
    TLinkProxy proxy(static_cast<quint16>(server.port()));
    ProgramArguments arguments(QStringLiteral("Codice_utente 1 DBServer %1 DBalias %2 DBuser SYSDBA DBpassword %3")
                                   .arg(proxy.server(), filled, server.password()));
    ReportWatch reports;
    TfrmMain dialog(arguments.arguments());
    if (!dialog.readyToSave())
        throw std::runtime_error("the dialog did not get ready");
    dialog.show();
    // Set only now, so that attaching and loading are not slowed down.
    proxy.setDelay(oneWay);
    dialog.findChild<QPushButton*>(QStringLiteral("btnChiudi"))->click();
    const auto* busyLine = dialog.findChild<QWidget*>(QStringLiteral("PanelSalvataggio"));
    if (!QTest::qWaitFor([&] { return busyLine->isVisible(); }, 60'000))
        throw std::runtime_error("the busy line did not show");
    // Both watches keep running, and the difference of their readings is the time from click to
    // report: 900 - 650 = 250 ms.
    const Stopwatch sinceClick;
    dialog.findChild<QPushButton*>(QStringLiteral("btnInterrompi"))->click();
    if (!QTest::qWaitFor([&] { return !dialog.saving(); }, 60'000) || !reports.shownSince)
        throw std::runtime_error("the save did not end with a report");
    // The report's text names the setting the save stopped before.
    const double milliseconds = sinceClick.milliseconds() - reports.shownSince->milliseconds();
    const QRegularExpression before(QStringLiteral("prima di \"([^\"]+)\""));
    const QString caption = before.match(reports.text).captured(1);
    if (caption.isEmpty())
        throw std::runtime_error("not the interruption's report: " + reports.text.toStdString());
    // The position of the named setting in the catalogue is the number of settings before it: the
    // third caption gives 2.
    int written = 0;
    while (written < int(SettingsCatalogue.size()) &&
           QString::fromUtf8(SettingsCatalogue[std::size_t(written)].caption) != caption + u':')
        ++written;
    proxy.setDelay(std::chrono::milliseconds(0)); // the detach at the end is not timed
    return {milliseconds, written};
}

} // namespace

void ReportInterruption(Report& report, const FirebirdServer& server, const QString& filled,
                        std::chrono::milliseconds oneWay, int repetitions)
{
    std::vector<double> times;
    QStringList written;
    for (int run = 0; run < repetitions; ++run) {
        const Interruption interruption = InterruptOnce(server, filled, oneWay);
        times.push_back(interruption.milliseconds);
        written << QString::number(interruption.written);
    }
    // `written` keeps the order of the runs, so its entries do not line up with the sorted times.
    // With 4 runs the median is times[2], the upper of the middle two.
    std::sort(times.begin(), times.end());
    const QString figure = QStringLiteral("%1 ms each way: from \"Interrompi\" to the save report").arg(oneWay.count());
    report.milliseconds(figure + QStringLiteral(", median"), times[times.size() / 2]);
    report.milliseconds(figure + QStringLiteral(", fastest"), times.front());
    report.milliseconds(figure + QStringLiteral(", slowest"), times.back());
    report.text(
        QStringLiteral("%1 ms each way: settings written before the save stopped, each run").arg(oneWay.count()),
        written.join(QStringLiteral(", ")));
}
