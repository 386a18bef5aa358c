// The round trips from the host's argument to a dialog ready to save, its detach
// included, held to their limit on each server the suite runs against; and those of
// the dialog's save with nothing edited (each setting's stored value compared with the
// load's on the way), over stored rows and into an empty table. The login
// takes one more on Firebird 4.0 than on 3.0 (the client offers Srp first, 4.0 asks
// for Srp256), so the limit is 4.0's: a further round trip at start-up would still
// pass on 3.0 and fails here on 4.0. Counted on the wire by the loopback relay, with a
// delay each way so that an answer seldom arrives inside one burst of the client's,
// and held by the median of a few runs.

#include "support/AwaitedSave.h"
#include "support/Connections.h"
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
// A save's limit: per setting start, lookup, update (or next code and insert) and
// commit, and one prepare per statement (TSettingsWriter).
constexpr std::size_t SaveByUpdateLimit = 4 * SettingsCatalogue.size() + 2;
constexpr std::size_t SaveByInsertLimit = 5 * SettingsCatalogue.size() + 3;
constexpr auto Delay = 10ms;

QString storedRows()
{
    QString rows;
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index)
        rows += QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL);\n")
                    .arg(index + 1)
                    .arg(settingName(index), oldText(index));
    return rows;
}

std::size_t median(std::vector<std::size_t> counts, QString& shown)
{
    std::sort(counts.begin(), counts.end());
    QStringList each;
    for (const std::size_t count : counts)
        each << QString::number(count);
    shown = each.join(", ");
    return counts[counts.size() / 2];
}

} // namespace

class RoundTripLimitTest : public QObject {
    Q_OBJECT

private slots:
    void readyWithinTheLimit_data();
    void readyWithinTheLimit();
    void saveWithinTheLimit_data();
    void saveWithinTheLimit();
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
    const QString database = server.createDatabase("ready.fdb", RecommendedSchema() + storedRows() + "COMMIT;\n");
    TLinkProxy proxy(quint16(server.port()));
    const QString argument = HostArgument(proxy.server(), database, "SYSDBA", server.password());

    // Once first, so that the server holds TABX's metadata as a server in use does; not
    // counted, so without the delay.
    StartedDialog(argument).destroy();
    proxy.setDelay(Delay);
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
    QString shown;
    const std::size_t middle = median(counts, shown);
    const QString result =
        QString("round trips to ready: median %1 of %2, limit %3").arg(middle).arg(shown).arg(ReadyLimit);
    qInfo("%s", qPrintable(result));
    QVERIFY2(middle <= ReadyLimit, qPrintable(result));
}

void RoundTripLimitTest::saveWithinTheLimit_data()
{
    QTest::addColumn<bool>("rowsStored");
    QTest::addColumn<std::size_t>("limit");
    QTest::newRow("rows stored, nothing edited: every one compared and updated") << true << SaveByUpdateLimit;
    QTest::newRow("an empty table: every one inserted") << false << SaveByInsertLimit;
}

void RoundTripLimitTest::saveWithinTheLimit()
{
    QFETCH(bool, rowsStored);
    QFETCH(std::size_t, limit);
    FirebirdServer server;
    const QString database = server.createDatabase("save.fdb", RecommendedSchema());
    auto direct = Connect(server, database);
    TLinkProxy proxy(quint16(server.port()));
    const QString argument = HostArgument(proxy.server(), database, "SYSDBA", server.password());

    std::vector<std::size_t> counts;
    for (int run = 0; run <= Runs; ++run) {
        ExecSql(*direct, {"DELETE FROM TABX"});
        if (rowsStored)
            ExecSql(*direct, storedRows().trimmed().split(";\n", Qt::SkipEmptyParts));
        // The start and the end are not counted here: only the save goes with the delay.
        proxy.setDelay(0ms);
        StartedDialog dialog(argument);
        QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join('\n')));
        proxy.setDelay(Delay);
        // The answers to the load's frees arrive first, so the save's first request is a burst of its own.
        QTest::qWait(int(4 * Delay.count()));
        proxy.resetCounts();
        QTest::keyClick(&*dialog, Qt::Key_Escape);
        QVERIFY(SaveEnded(*dialog));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(ReadTabx(*direct).size(), qsizetype(SettingsCatalogue.size()));
        QTest::qWait(int(4 * Delay.count())); // the save's frees reach the relay
        if (run > 0)                          // the first warms the server up, as a server in use is
            counts.push_back(proxy.roundTrips());
        proxy.setDelay(0ms);
        dialog.destroy();
    }
    QString shown;
    const std::size_t middle = median(counts, shown);
    const QString result =
        QString("round trips of the save: median %1 of %2, limit %3").arg(middle).arg(shown).arg(limit);
    qInfo("%s", qPrintable(result));
    QVERIFY2(middle <= limit, qPrintable(result));
}

QTEST_MAIN(RoundTripLimitTest)
#include "round_trip_limit_test.moc"
