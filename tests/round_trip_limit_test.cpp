// The round trips from the host's argument to a dialog ready to save, its detach
// included, held to their limit on each server the suite runs against. The login
// takes one more on Firebird 4.0 than on 3.0 (the client offers Srp first, 4.0 asks
// for Srp256), so the limit is 4.0's: a further round trip at start-up would still
// pass on 3.0 and fails here on 4.0. Counted on the wire by the loopback relay, with a
// delay each way so that an answer seldom arrives inside one burst of the client's,
// and held by the median of a few runs.

#include "support/FirebirdServer.h"
#include "support/LinkProxy.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"

#include "dialog/SettingsCatalogue.h"

#include <QtTest>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The load's limit, 3 per setting and its one prepare, and the eight the attachment
// takes of its own on Firebird 4.0 as counted: its connection and login (one more
// than on 3.0), wire encryption and attach, the dialect's database info and the detach.
constexpr std::size_t ReadyLimit = 3 * SettingsCatalogue.size() + 1 + 8;
constexpr int Runs = 5;

} // namespace

class RoundTripLimitTest : public QObject {
    Q_OBJECT

private slots:
    void readyWithinTheLimit_data();
    void readyWithinTheLimit();
};

void RoundTripLimitTest::readyWithinTheLimit_data()
{
    QTest::addColumn<FirebirdServer::Version>("version");
    QTest::newRow("Firebird 3.0, Srp") << FirebirdServer::Version::Firebird3_0;
    QTest::newRow("Firebird 4.0, packaged defaults (Srp256, encryption required)")
        << FirebirdServer::Version::Firebird4_0;
}

void RoundTripLimitTest::readyWithinTheLimit()
{
    QFETCH(FirebirdServer::Version, version);
    FirebirdServer server(version);
    QString rows = RecommendedSchema();
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
        rows += QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL);\n")
                    .arg(index + 1)
                    .arg(settingName(index), oldText(index));
    const QString database = server.createDatabase("ready.fdb", rows + "COMMIT;\n");
    TLinkProxy proxy(quint16(server.port()));
    proxy.setDelay(25ms);
    const QString argument = HostArgument(proxy.server(), database, "SYSDBA", server.password());

    // Once first, so that the server holds TABX's metadata as a server in use does.
    StartedDialog(argument).destroy();
    // On a busy machine one count in a few is one off either way: a client stalled
    // longer than the delay inside a burst splits it, a detach sent before the answer
    // to the load's last frees joins their burst. A further round trip moves them all.
    std::vector<std::size_t> counts;
    for (int run = 0; run < Runs; ++run) {
        proxy.resetCounts();
        StartedDialog dialog(argument);
        QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join('\n')));
        QVERIFY(dialog->readyToSave());
        dialog.destroy();
        counts.push_back(proxy.roundTrips());
    }
    std::sort(counts.begin(), counts.end());
    const std::size_t median = counts[counts.size() / 2];
    QStringList shown;
    for (const std::size_t count : counts)
        shown << QString::number(count);
    const QString result =
        QString("round trips to ready: median %1 of %2, limit %3").arg(median).arg(shown.join(", ")).arg(ReadyLimit);
    qInfo("%s", qPrintable(result));
    QVERIFY2(median <= ReadyLimit, qPrintable(result));
}

QTEST_MAIN(RoundTripLimitTest)
#include "round_trip_limit_test.moc"
