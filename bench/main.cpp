// Corvella's benchmark: the dialog's load and save steps, its time to ready and its
// peak memory, each against a floor that does the same work with nothing of the
// project; the round trips of each step and their times on a slow link; then load
// and save on a million rows of users. One run prints the table
// of docs/performance.md. Runs on a private Firebird server it starts and stops.
// With the argument "interruption" it runs only the figures of "Interrompi", with
// "round-trips" only the round trips of each step on Firebird 3.0 and 4.0.

#include "Alternation.h"
#include "FloorClient.h"
#include "InterruptSteps.h"
#include "Interruption.h"
#include "LinkSteps.h"
#include "MemoryChildRunner.h"
#include "ReadySteps.h"
#include "Report.h"
#include "SettingsSteps.h"
#include "TabxDatabases.h"

#include "support/Connections.h"
#include "support/FirebirdServer.h"

#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <unistd.h>

namespace {

// The counts fall as a run gets dearer, from 301 for a plain step to 3 on the bare table of a
// million rows. They are odd, so that the median of that many runs is one of the runs and not a
// mean of two.
constexpr int StepRepetitions = 301;
constexpr int ReadyRepetitions = 101;
constexpr int MemoryRepetitions = 7;
constexpr int ForcedWritesRepetitions = 31;
constexpr int ScaleRepetitions = 51;
constexpr int SlowLinkRepetitions = 7;
constexpr std::chrono::milliseconds SlowLinkDelay{10};
constexpr int InterruptRepetitions = 7;
constexpr int BareScaleRepetitions = 3;
// Counts the global rows too, so callers ask for 100 - 12 = 88 user rows. LargeUserRows leaves
// them out: that table has 1000012 rows.
constexpr int SmallTableRows = 100;
constexpr int LargeUserRows = 1'000'000;
// Must equal the size of SettingsCatalogue, since the fill inserts one global row per entry;
// otherwise the row counts in the report would be wrong.
constexpr int GlobalRows = 12;

// Lets the project take up to 5 percent longer than the floor.
constexpr double StepGoal = 1.05;
// The widgets are built while the attachment waits on the server: the dialog's own
// cost hides behind the network.
constexpr double ReadyWithLoadGoal = 1.00;
// Ten thousand times as many rows may take at most half as long again.
constexpr double ScaleGoal = 1.5;

const QString User = QStringLiteral("SYSDBA");

// Called between steps, so this is also where a requested stop takes effect: an exception from
// here unwinds through the callers, whose servers are destroyed on the way, up to main. The
// message goes to standard error, which leaves standard output to the table.
void progress(const char* step)
{
    ThrowIfInterrupted();
    std::fprintf(stderr, "bench: %s\n", step);
}

// The four values go in with one call to arg, which replaces the markers in a single pass; with
// chained calls, a password containing "%1" would itself be taken for a marker.
QString hostArgument(const FirebirdServer& server, const QString& path)
{
    return QStringLiteral("Codice_utente 1 DBServer %1 DBalias %2 DBuser %3 DBpassword %4")
        .arg(server.server(), path, User, server.password());
}

// `counts` false for figures whose ratio is no goal's (the disk's latency decides it, or the floor
// leaves out work the project must do).
void reportComparison(Report& report, const QString& figure, const QString& project, const QString& floor,
                      const Comparison& comparison, double goal, bool counts = true)
{
    // One comparison makes three rows: for "load" the project's time, the floor's time and "load,
    // project / floor".
    report.milliseconds(figure + QStringLiteral(", project: ") + project, comparison.measured);
    report.milliseconds(figure + QStringLiteral(", floor: ") + floor, comparison.reference);
    const QString name = figure + QStringLiteral(", project / floor");
    // Decides whether the ratio can become the worst one that finish() prints.
    if (counts)
        report.projectRatio(name, comparison, goal);
    else
        report.ratio(name, comparison, goal);
}

// The project goes first and is the measured side, the floor second and is the reference;
// reportComparison relies on that order. Both use the one attachment, so neither pays for a
// connection of its own.
Comparison alternateLoads(int repetitions, ibx::TIBDatabase& database)
{
    return Alternate(
        repetitions, [&] { return Milliseconds([&] { LoadWithProject(database); }); },
        [&] { return Milliseconds([&] { LoadWithFloor(database.handle()); }); });
}

// Both sides write the same texts to the same rows, so the table does not grow from run to run and
// a late run meets the same work as an early one. The rows must be there already: on an empty
// table the first save would insert and the others update.
Comparison alternateSaves(int repetitions, ibx::TIBDatabase& database)
{
    return Alternate(
        repetitions, [&] { return Milliseconds([&] { SaveWithProject(database); }); },
        [&] { return Milliseconds([&] { SaveWithFloor(database.handle()); }); });
}

// Load and save on the same attachment: the floor borrows the project's handle.
void compareSteps(Report& report, const FirebirdServer& server, const QString& filled, const QString& empty)
{
    progress("load and save, project and floor in turn");
    const auto database = Connect(server, filled);
    // Comes before any timing, and before the saves change the texts: it throws if the two sides
    // disagree or read nothing but empty texts.
    CheckSameSettings(*database);
    const QString floor = QStringLiteral("12 transactions on the C API, every statement prepared each time");
    reportComparison(report, QStringLiteral("load"), QStringLiteral("12 reads, one TSettingsReader"), floor,
                     alternateLoads(StepRepetitions, *database), StepGoal);
    reportComparison(report, QStringLiteral("save, rows present"),
                     QStringLiteral("12 writes, one TSettingsWriter (lookup, update)"), floor,
                     alternateSaves(StepRepetitions, *database), StepGoal);

    // An attachment of its own, as this table is in another database; again the floor borrows the
    // handle.
    const auto emptyDatabase = Connect(server, empty);
    isc_db_handle* emptyHandle = emptyDatabase->handle();
    reportComparison(report, QStringLiteral("save, empty table"),
                     QStringLiteral("12 writes, one TSettingsWriter (lookup, next code, insert)"), floor,
                     Alternate(
                         StepRepetitions,
                         [&] {
                             // The delete stands outside Milliseconds and is not timed. Each run
                             // leaves its rows behind, so without the delete the next one would
                             // find them and update instead of inserting.
                             RemoveGlobalRows(emptyHandle);
                             return Milliseconds([&] { SaveWithProject(*emptyDatabase); });
                         },
                         [&] {
                             // The floor needs the same delete, since the run before it, the
                             // project's, has just filled the table.
                             RemoveGlobalRows(emptyHandle);
                             return Milliseconds([&] { SaveWithFloor(emptyHandle); });
                         }),
                     StepGoal);
}

void compareReady(Report& report, const FirebirdServer& server, const QString& filled)
{
    progress("time to ready, project and floor in turn");
    // The host application that starts the program is attached already, so the
    // server has the database open and its metadata cached, as in use.
    const auto host = Connect(server, filled);
    // The project gets the host's whole argument and has to parse it; the floors get the
    // connection string ready made.
    const QString argument = hostArgument(server, filled);
    const QString connection = server.connectionString(filled);
    const QString project = QStringLiteral("TfrmMain (parse, connect, load)");
    // Without the load the floor leaves out the twelve transactions the dialog must run
    // to show anything: a figure that shows the load's share, no goal's measure.
    reportComparison(report, QStringLiteral("time to ready"), project,
                     QStringLiteral("bare QDialog + isc_attach_database"),
                     Alternate(
                         ReadyRepetitions, [&] { return ProjectReadyMilliseconds(argument); },
                         [&] { return FloorReadyMilliseconds(connection, User, server.password()); }),
                     0, false);
    // Times the project again instead of reusing the figures above, so that its runs alternate
    // with those of this floor and both meet the same state of the machine.
    reportComparison(report, QStringLiteral("time to ready with the load"),
                     QStringLiteral("TfrmMain (parse; widgets built while the attach runs; load)"),
                     QStringLiteral("bare QDialog, then isc_attach_database, then the load floor"),
                     Alternate(
                         ReadyRepetitions, [&] { return ProjectReadyMilliseconds(argument); },
                         [&] { return FloorReadyAndLoadMilliseconds(connection, User, server.password()); }),
                     ReadyWithLoadGoal);
}

void compareMemory(Report& report, const FirebirdServer& server, const QString& filled)
{
    progress("peak memory, in child processes");
    const auto host = Connect(server, filled); // as for time to ready
    const QString argument = hostArgument(server, filled);
    // A process's peak never falls, so the bench's own would still show its earlier steps. A fresh
    // child for each reading starts from nothing.
    const Comparison memory = Alternate(
        MemoryRepetitions,
        [&] { return PeakMemoryOfChild(QStringLiteral("corvella_bench_dialog_memory"), {argument}); },
        [&] { return PeakMemoryOfChild(QStringLiteral("corvella_bench_bare_dialog_memory"), {}); });
    report.kibibytes(QStringLiteral("peak resident memory, project: the program, dialog loaded and shown"),
                     memory.measured);
    report.kibibytes(QStringLiteral("peak resident memory, floor: a bare QDialog of the same size, shown"),
                     memory.reference);
    // A goal of 0 prints no verdict, but through projectRatio the figure still competes for the
    // worst ratio.
    report.projectRatio(QStringLiteral("peak resident memory, project / floor"), memory, 0);
}

// The saves change rows that exist, as in compareSteps, but on the database made with forced
// writes on. These ratios stay out of the worst one, whose row says "forced writes off".
void compareWithForcedWrites(Report& report, const FirebirdServer& server, const QString& forced)
{
    progress("load and save with forced writes on");
    const auto database = Connect(server, forced);
    const QString floor = QStringLiteral("C API");
    reportComparison(report, QStringLiteral("forced writes on: load"), QStringLiteral("12 reads, one TSettingsReader"),
                     floor, alternateLoads(ForcedWritesRepetitions, *database), 0, false);
    reportComparison(report, QStringLiteral("forced writes on: save, rows present"),
                     QStringLiteral("12 writes, one TSettingsWriter"), floor,
                     alternateSaves(ForcedWritesRepetitions, *database), 0, false);
}

// The project alone, on a small and a large table of the same schema.
void compareScale(Report& report, const FirebirdServer& server, const QString& schema, const QString& small,
                  const QString& large, int repetitions, double goal)
{
    // The temporary string lives until the call returns, which is long enough because progress
    // prints it at once.
    progress(qPrintable(schema + QStringLiteral(": load and save, 100 and a million rows in turn")));
    const auto smallDatabase = Connect(server, small);
    const auto largeDatabase = Connect(server, large);
    const QString largeRows = QStringLiteral("%1 rows").arg(LargeUserRows + GlobalRows);
    const QString smallRows = QStringLiteral("%1 rows").arg(SmallTableRows);
    // Here the reference is the small table and the measured side the large one, so a ratio of 1.2
    // means that the large table takes 20 percent longer. It goes through ratio and not
    // projectRatio, because no floor is involved.
    const auto reportScale = [&](const QString& figure, const Comparison& comparison, double scaleGoal) {
        report.milliseconds(schema + QStringLiteral(": ") + figure + QStringLiteral(", ") + smallRows,
                            comparison.reference);
        report.milliseconds(schema + QStringLiteral(": ") + figure + QStringLiteral(", ") + largeRows,
                            comparison.measured);
        report.ratio(schema + QStringLiteral(": ") + figure + QStringLiteral(", ") + largeRows + QStringLiteral(" / ") +
                         smallRows,
                     comparison, scaleGoal);
    };

    const auto loadAndSave = [](ibx::TIBDatabase& database) {
        // Load and save are timed together and give one figure. The save finds the global rows in
        // place and updates them.
        return Milliseconds([&] {
            LoadWithProject(database);
            SaveWithProject(database);
        });
    };
    reportScale(
        QStringLiteral("load + save"),
        Alternate(
            repetitions, [&] { return loadAndSave(*largeDatabase); }, [&] { return loadAndSave(*smallDatabase); }),
        goal);

    // The global rows removed first, so that every setting takes the next code.
    const auto insertingSave = [](ibx::TIBDatabase& database) {
        // Not timed. On the large table it relies on the delete going by name, as the untimed part
        // would otherwise take long as well.
        RemoveGlobalRows(database.handle());
        return Milliseconds([&] { SaveWithProject(database); });
    };
    reportScale(
        QStringLiteral("save with inserts"),
        Alternate(
            repetitions, [&] { return insertingSave(*largeDatabase); }, [&] { return insertingSave(*smallDatabase); }),
        0);

    // Plans are asked for on the large table, and only after the timings. They show whether the
    // server reaches the rows by an index, which explains the ratios above them; on the bare table
    // there is none to use.
    const auto plan = [&](const std::string& statement) {
        return QString::fromStdString(floorclient::PlanOf(largeDatabase->handle(), statement));
    };
    report.text(schema + QStringLiteral(": plan of the lookup"), plan(floorclient::LookupStatement));
    report.text(schema + QStringLiteral(": plan of the update"), plan(floorclient::UpdateStatement));
    report.text(schema + QStringLiteral(": plan of MAX(CODICE)"), plan(floorclient::NextCodeStatement));
}

void reportInterruption(Report& report, const FirebirdServer& server, const QString& filled)
{
    // The delays count once in each direction, so a request and its answer take 24 ms or 100 ms
    // longer than on the direct connection.
    for (const auto oneWay : {std::chrono::milliseconds(12), std::chrono::milliseconds(50)}) {
        progress(qPrintable(QStringLiteral("\"Interrompi\" on a save, %1 ms each way").arg(oneWay.count())));
        ReportInterruption(report, server, filled, oneWay, InterruptRepetitions);
    }
}

// The server's own version, as the bench names it: "Firebird 4.0.5".
QString serverName(FirebirdServer& server, const QString& database)
{
    // The engine gives its version only inside a query, so a database that exists on that server
    // is needed to ask.
    return QStringLiteral("Firebird ") +
           server.querySql(database,
                           QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE;"));
}

// The round trips on this server and, side by side, on a Firebird 4.0 server, whose
// login by default takes the stronger Srp256; then on this server those of a TABX
// whose TESTO is a text blob.
void reportRoundTrips(Report& report, FirebirdServer& server, const QString& filled, const QString& empty)
{
    progress("starting a private Firebird 4.0 server");
    // Lives until this function returns. The list passed to ReportRoundTrips holds references to
    // both servers, so neither may go away before that call is over.
    FirebirdServer server4(FirebirdServer::Version::Firebird4_0);
    // Same schema and same 88 + 12 rows as on the first server, so that differences between the
    // two columns come from the servers and not from the data.
    const QString filled4 = CreateTabxDatabase(server4, QStringLiteral("recommended-small.fdb"),
                                               TabxSchema::Recommended, SmallTableRows - GlobalRows, ForcedWrites::Off);
    const QString empty4 = CreateEmptyTabxDatabase(server4, QStringLiteral("recommended-empty.fdb"),
                                                   TabxSchema::Recommended, ForcedWrites::Off);
    progress("round trips of each step, counted on a relay");
    ReportRoundTrips(
        report,
        {{serverName(server, filled), server, filled, empty}, {serverName(server4, filled4), server4, filled4, empty4}},
        SlowLinkDelay);
    // Made on the first server alone, where the VARCHAR databases to compare with already are.
    const QString blobFilled = CreateTabxDatabase(server, QStringLiteral("blob-small.fdb"), TabxSchema::TextBlob,
                                                  SmallTableRows - GlobalRows, ForcedWrites::Off);
    const QString blobEmpty =
        CreateEmptyTabxDatabase(server, QStringLiteral("blob-empty.fdb"), TabxSchema::TextBlob, ForcedWrites::Off);
    // The blob pair goes before the VARCHAR pair, filled before empty in both. All four are plain
    // strings, so the compiler would not notice a swap.
    ReportBlobRoundTrips(report, server, blobFilled, blobEmpty, filled, empty, SlowLinkDelay);
}

// Makes just the two small databases this part needs. There is no finish() at the end, so this
// table has no row for a worst ratio.
void runRoundTripsOnly()
{
    progress("starting a private Firebird server");
    FirebirdServer server;
    const QString filled = CreateTabxDatabase(server, QStringLiteral("recommended-small.fdb"), TabxSchema::Recommended,
                                              SmallTableRows - GlobalRows, ForcedWrites::Off);
    const QString empty = CreateEmptyTabxDatabase(server, QStringLiteral("recommended-empty.fdb"),
                                                  TabxSchema::Recommended, ForcedWrites::Off);
    // Created after the databases, because its constructor already prints the table's head: if the
    // server or a fill fails, no empty table is left on standard output.
    Report report;
    reportRoundTrips(report, server, filled, empty);
}

// One filled database is enough here, as the interrupted save works on rows that are present. As
// above, finish() is not called.
void runInterruptionOnly()
{
    progress("starting a private Firebird server");
    FirebirdServer server;
    const QString filled = CreateTabxDatabase(server, QStringLiteral("recommended-small.fdb"), TabxSchema::Recommended,
                                              SmallTableRows - GlobalRows, ForcedWrites::Off);
    Report report;
    reportInterruption(report, server, filled);
}

// The full run. The server is a local object created before the databases and the connections, so
// it outlives them and is destroyed at the end or when an exception passes through. The cheap
// figures come first and the tables of a million rows last.
void run()
{
    progress("starting a private Firebird server");
    FirebirdServer server;
    const int smallUserRows = SmallTableRows - GlobalRows;
    const QString filled = CreateTabxDatabase(server, QStringLiteral("recommended-small.fdb"), TabxSchema::Recommended,
                                              smallUserRows, ForcedWrites::Off);
    const QString empty = CreateEmptyTabxDatabase(server, QStringLiteral("recommended-empty.fdb"),
                                                  TabxSchema::Recommended, ForcedWrites::Off);
    // Same rows as `filled`; the write mode is the one difference, so the two sets of figures can
    // be read side by side.
    const QString forced = CreateTabxDatabase(server, QStringLiteral("recommended-forced.fdb"), TabxSchema::Recommended,
                                              smallUserRows, ForcedWrites::On);

    char clientVersion[128] = {};
    isc_get_client_version(clientVersion);
    Report report;
    report.text(QStringLiteral("machine"), QStringLiteral("%1 cores").arg(QThread::idealThreadCount()));
    report.text(QStringLiteral("versions"),
                QStringLiteral("client %1, Qt %2").arg(QLatin1String(clientVersion), QLatin1String(qVersion())));
    report.text(QStringLiteral("databases"), QStringLiteral("forced writes off unless a figure says on"));
    // The saves here replace the texts 'valore 1' and so on by 'valore salvato 1'. The later steps
    // still read texts that are not empty, but not the ones the fill wrote.
    compareSteps(report, server, filled, empty);
    compareReady(report, server, filled);
    reportRoundTrips(report, server, filled, empty);
    progress("each step on a slow link, project and floor in turn");
    ReportSlowLink(report, server, filled, empty, SlowLinkDelay, SlowLinkRepetitions);
    reportInterruption(report, server, filled);
    compareMemory(report, server, filled);
    compareWithForcedWrites(report, server, forced);

    // Placed after the figures above, so that none of them is taken while the server is busy with
    // two million inserts or has just finished them.
    progress("filling two tables with a million rows of users");
    const QString recommendedLarge = CreateTabxDatabase(server, QStringLiteral("recommended-large.fdb"),
                                                        TabxSchema::Recommended, LargeUserRows, ForcedWrites::Off);
    // The bare schema gets a small table of its own: `filled` has indexes, and against it the
    // ratio would mix the effect of the size with that of the indexes.
    const QString bareSmall = CreateTabxDatabase(server, QStringLiteral("bare-small.fdb"), TabxSchema::Bare,
                                                 smallUserRows, ForcedWrites::Off);
    const QString bareLarge = CreateTabxDatabase(server, QStringLiteral("bare-large.fdb"), TabxSchema::Bare,
                                                 LargeUserRows, ForcedWrites::Off);
    // The fill's pages still being written out would slow the server's reads timed next.
    ::sync();
    compareScale(report, server, QStringLiteral("recommended schema"), filled, recommendedLarge, ScaleRepetitions,
                 ScaleGoal);
    // No goal: without an index each lookup has to read the whole table, so the time grows with
    // the rows. That cost is also why three repetitions have to do.
    compareScale(report, server, QStringLiteral("bare table"), bareSmall, bareLarge, BareScaleRepetitions, 0);
    // Must come after the last projectRatio call, as it prints the worst ratio seen so far. The
    // scale ratios just above do not count towards it.
    report.finish();
}

} // namespace

// Chooses the run from the first argument and turns an exception into a message and a failure
// status. By the time the message is printed, the server and connections of the failed run have
// been destroyed.
int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks its platform then. A platform
    // already named in the environment is kept, so the bench can also run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CatchStopSignals();
    try {
        // QApplication has already taken its own options out of argc and argv, so argv[1] is the
        // first one left. An argument that matches neither word starts the full run.
        if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("interruption"))
            runInterruptionOnly();
        else if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("round-trips"))
            runRoundTripsOnly();
        else
            run();
        return EXIT_SUCCESS;
    } catch (const std::exception& failure) {
        // Rows printed before the failure stay on standard output, so the exit status tells a cut
        // table from a complete one.
        std::fprintf(stderr, "bench failed: %s\n", failure.what());
        return EXIT_FAILURE;
    }
}
