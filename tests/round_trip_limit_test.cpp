// The round trips from the host's argument to a dialog ready to save, its detach
// included, held to their limit on each server the suite runs against. The login
// takes one more on Firebird 4.0 than on 3.0 (the client offers Srp first, 4.0 asks
// for Srp256), so the limit is 4.0's: a further round trip at start-up would still
// pass on 3.0 and fails here on 4.0. Counted on the wire by the loopback relay, with a
// delay each way so that no answer can arrive inside one burst of the client's and
// split it in two.

#include "support/FirebirdServer.h"
#include "support/LinkProxy.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"

#include "dialog/SettingsCatalogue.h"

#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The load's limit, 3 per setting and its one prepare, and the eight the attachment
// takes of its own on Firebird 4.0 as counted: its connection and login (one more
// than on 3.0), wire encryption and attach, the dialect's database info and the detach.
constexpr std::size_t ReadyLimit = 3 * SettingsCatalogue.size() + 1 + 8;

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
    proxy.resetCounts();
    {
        StartedDialog dialog(argument);
        QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join('\n')));
        QVERIFY(dialog->readyToSave());
        dialog.destroy();
    }
    const std::size_t counted = proxy.roundTrips();
    qInfo("%zu round trips to ready, limit %zu", counted, ReadyLimit);
    QVERIFY2(counted <= ReadyLimit,
             qPrintable(QString("%1 round trips to ready, limit %2").arg(counted).arg(ReadyLimit)));
}

QTEST_MAIN(RoundTripLimitTest)
#include "round_trip_limit_test.moc"
