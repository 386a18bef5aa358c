#include "LinkSteps.h"

#include "Alternation.h"
#include "FloorClient.h"
#include "ReadySteps.h"
#include "Report.h"
#include "SettingsSteps.h"

#include "dialog/SettingsCatalogue.h"
#include "ibx/TIBDatabase.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/LinkProxy.h"

#include <functional>
#include <memory>
#include <thread>

namespace {

const QString User = QStringLiteral("SYSDBA");

// One step done by the project and by the floor, each on a database reached
// through the relay; `prepare` runs before each side, outside what is counted or
// timed (emptying the table for a save that inserts).
struct LinkStep {
    QString name;
    QString database;
    std::function<void(ibx::TIBDatabase&)> prepare;
    std::function<double(ibx::TIBDatabase&)> project;
    std::function<double(ibx::TIBDatabase&)> floor;
};

std::unique_ptr<ibx::TIBDatabase> ConnectThrough(const TLinkProxy& proxy, const FirebirdServer& server,
                                                 const QString& path)
{
    auto database = std::make_unique<ibx::TIBDatabase>();
    database->setDatabaseName(proxy.server() + u':' + path);
    database->setUserName(User);
    database->setPassword(server.password());
    database->open();
    return database;
}

double Timed(const std::function<void()>& work)
{
    return Milliseconds(work);
}

QList<LinkStep> Steps(const TLinkProxy& proxy, const FirebirdServer& server, const QString& filled,
                      const QString& empty)
{
    const auto nothing = [](ibx::TIBDatabase&) {};
    const auto emptyTable = [](ibx::TIBDatabase& database) { RemoveGlobalRows(database.handle()); };
    const QString argument = QStringLiteral("Codice_utente 1 DBServer %1 DBalias %2 DBuser %3 DBpassword %4")
                                 .arg(proxy.server(), filled, User, server.password());
    const QString connection = proxy.server() + u':' + filled;
    const QString password = server.password();
    return {
        {QStringLiteral("time to ready (parse, attach, load)"), filled, nothing,
         [argument](ibx::TIBDatabase&) { return ProjectReadyMilliseconds(argument); },
         [connection, password](ibx::TIBDatabase&) {
             return FloorReadyAndLoadMilliseconds(connection, User, password);
         }},
        {QStringLiteral("load"), filled, nothing,
         [](ibx::TIBDatabase& database) { return Timed([&] { LoadWithProject(database); }); },
         [](ibx::TIBDatabase& database) { return Timed([&] { LoadWithFloor(database.handle()); }); }},
        {QStringLiteral("save, rows present"), filled, nothing,
         [](ibx::TIBDatabase& database) { return Timed([&] { SaveWithProject(database); }); },
         [](ibx::TIBDatabase& database) { return Timed([&] { SaveWithFloor(database.handle()); }); }},
        {QStringLiteral("save, empty table"), empty, emptyTable,
         [](ibx::TIBDatabase& database) { return Timed([&] { SaveWithProject(database); }); },
         [](ibx::TIBDatabase& database) { return Timed([&] { SaveWithFloor(database.handle()); }); }},
    };
}

// The round trips of one run of `side`, after a first run as warm-up; `prepare`
// before each run, outside the count.
std::size_t CountedRoundTrips(TLinkProxy& proxy, ibx::TIBDatabase& database,
                              const std::function<void(ibx::TIBDatabase&)>& prepare,
                              const std::function<void(ibx::TIBDatabase&)>& side, std::chrono::milliseconds oneWay)
{
    prepare(database);
    side(database); // once first, as the timed runs warm up
    prepare(database);
    // The answers still on their way (to the frees of the run before, which the client
    // does not wait for) arrive first, so that the counted run's first request is a
    // burst of its own.
    std::this_thread::sleep_for(4 * oneWay);
    proxy.resetCounts();
    side(database);
    // What the run sent last without waiting for an answer (the project's frees)
    // reaches the relay before the count is read.
    std::this_thread::sleep_for(4 * oneWay);
    return proxy.roundTrips();
}

QString PerSetting(std::size_t roundTrips)
{
    return QStringLiteral("%1 (%2 per setting)")
        .arg(roundTrips)
        .arg(static_cast<double>(roundTrips) / static_cast<double>(SettingsCatalogue.size()), 0, 'f', 2);
}

// A row of the report: the figure's name and its count on each server in turn.
struct CountedRow {
    QString name;
    QStringList counts;
};

// The round trips of each step on one server, project and floor in turn.
QList<CountedRow> CountRoundTrips(const CountedServer& counted, std::chrono::milliseconds oneWay)
{
    TLinkProxy proxy(static_cast<quint16>(counted.server.port()));
    proxy.setDelay(oneWay);
    QList<CountedRow> rows;
    for (const LinkStep& step : Steps(proxy, counted.server, counted.filled, counted.empty)) {
        const auto database = ConnectThrough(proxy, counted.server, step.database);
        const auto count = [&](const std::function<double(ibx::TIBDatabase&)>& side) {
            const std::size_t trips = CountedRoundTrips(
                proxy, *database, step.prepare, [&side](ibx::TIBDatabase& run) { side(run); }, oneWay);
            return QStringList{PerSetting(trips) + QStringLiteral(" on ") + counted.name};
        };
        rows << CountedRow{QStringLiteral("round trips, ") + step.name + QStringLiteral(", project"),
                           count(step.project)};
        rows << CountedRow{QStringLiteral("round trips, ") + step.name + QStringLiteral(", floor: prepare every time"),
                           count(step.floor)};
    }
    return rows;
}

} // namespace

void ReportRoundTrips(Report& report, const QList<CountedServer>& servers, std::chrono::milliseconds oneWay)
{
    QList<CountedRow> rows;
    for (const CountedServer& counted : servers) {
        const QList<CountedRow> on = CountRoundTrips(counted, oneWay);
        for (qsizetype row = 0; row < on.size(); ++row) {
            if (row == rows.size())
                rows << CountedRow{on[row].name, {}};
            rows[row].counts << on[row].counts;
        }
    }
    for (const CountedRow& row : rows)
        report.text(row.name, row.counts.join(QStringLiteral(", ")));
}

void ReportBlobRoundTrips(Report& report, const FirebirdServer& server, const QString& filled, const QString& empty,
                          const QString& varcharFilled, const QString& varcharEmpty, std::chrono::milliseconds oneWay)
{
    TLinkProxy proxy(static_cast<quint16>(server.port()));
    proxy.setDelay(oneWay);
    const std::function<void(ibx::TIBDatabase&)> nothing = [](ibx::TIBDatabase&) {};
    const std::function<void(ibx::TIBDatabase&)> emptyTable = [](ibx::TIBDatabase& database) {
        RemoveGlobalRows(database.handle());
    };
    struct BlobStep {
        QString name;
        QString blobDatabase;
        QString varcharDatabase;
        std::function<void(ibx::TIBDatabase&)> prepare;
        std::function<void(ibx::TIBDatabase&)> project;
    };
    const QList<BlobStep> steps = {
        {QStringLiteral("load"), filled, varcharFilled, nothing, LoadWithProject},
        {QStringLiteral("save, rows present"), filled, varcharFilled, nothing, SaveWithProject},
        {QStringLiteral("save, empty table"), empty, varcharEmpty, emptyTable, SaveWithProject},
    };
    for (const BlobStep& step : steps) {
        const auto blob = ConnectThrough(proxy, server, step.blobDatabase);
        const std::size_t blobTrips = CountedRoundTrips(proxy, *blob, step.prepare, step.project, oneWay);
        const auto varchar = ConnectThrough(proxy, server, step.varcharDatabase);
        const std::size_t varcharTrips = CountedRoundTrips(proxy, *varchar, step.prepare, step.project, oneWay);
        report.text(QStringLiteral("round trips, ") + step.name + QStringLiteral(", TESTO a text blob, project"),
                    PerSetting(blobTrips) + QStringLiteral("; VARCHAR: ") + PerSetting(varcharTrips));
    }
}

void ReportSlowLink(Report& report, const FirebirdServer& server, const QString& filled, const QString& empty,
                    std::chrono::milliseconds oneWay, int repetitions)
{
    // The host application is attached already, directly, as for time to ready.
    const auto host = Connect(server, filled);
    TLinkProxy proxy(static_cast<quint16>(server.port()));
    proxy.setDelay(oneWay);
    const QString link = QStringLiteral("%1 ms each way: ").arg(oneWay.count());
    for (const LinkStep& step : Steps(proxy, server, filled, empty)) {
        const auto database = ConnectThrough(proxy, server, step.database);
        const Comparison comparison = Alternate(
            repetitions,
            [&] {
                step.prepare(*database);
                return step.project(*database);
            },
            [&] {
                step.prepare(*database);
                return step.floor(*database);
            });
        report.milliseconds(link + step.name + QStringLiteral(", project"), comparison.measured);
        report.milliseconds(link + step.name + QStringLiteral(", floor: prepare every time"), comparison.reference);
        report.ratio(link + step.name + QStringLiteral(", project / floor"), comparison, 0);
    }
}
