// The loopback relay that the network fault tests and the benchmark put between the
// program and the private server: it relays and counts, holds everything while
// stalled, and breaks the connection when cut.

#include "support/FirebirdServer.h"
#include "support/LinkProxy.h"

#include "ibx/EIBError.h"
#include "ibx/TIBDatabase.h"
#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace ibx;

// Checks the relay by running a one-row query through it: each test sets up its own relay in front
// of the one private server, opens a connection whose server address is the relay's, then counts,
// stalls or cuts the link. The server and the database path come from initTestCase and are shared
// by the tests. The relay is declared before the connections that run through it, so it outlives
// them.
class LinkProxyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void relaysAndCountsRoundTrips();
    void stallHoldsTheReplyUntilResumed();
    void cutBreaksTheConnection();

private:
    std::unique_ptr<TIBDatabase> connectThrough(const TLinkProxy& proxy);

    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
};

namespace {

qint64 countOfRdbDatabase(TIBDatabase& database)
{
    TIBTransaction transaction(database);
    transaction.start();
    TIBQuery query(database, transaction);
    query.setSQL({QStringLiteral("SELECT COUNT(*) AS N FROM RDB$DATABASE")});
    query.open();
    // An absent value becomes -1, which no count can be, so it matches neither the 1 a working
    // link gives nor the 0 of a query still waiting.
    const qint64 count = query.fieldAsInteger(QStringLiteral("N")).value_or(-1);
    query.close();
    transaction.commit();
    return count;
}

} // namespace

void LinkProxyTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    databasePath = server->createDatabase("proxy.fdb");
}

void LinkProxyTest::cleanupTestCase()
{
    server.reset();
}

std::unique_ptr<TIBDatabase> LinkProxyTest::connectThrough(const TLinkProxy& proxy)
{
    auto database = std::make_unique<TIBDatabase>();
    database->setDatabaseName(proxy.server() + u':' + databasePath);
    database->setUserName(QStringLiteral("SYSDBA"));
    database->setPassword(server->password());
    database->open();
    return database;
}

void LinkProxyTest::relaysAndCountsRoundTrips()
{
    TLinkProxy proxy(quint16(server->port()));
    auto database = connectThrough(proxy);
    QCOMPARE(proxy.connectionsAccepted(), std::size_t(1));
    QVERIFY(proxy.roundTrips() > 0);

    // Connecting already cost round trips and one accepted connection. With the counts back at
    // zero, the checks below speak for the query alone: some round trips, and 0 new connections
    // because it uses the open one.
    proxy.resetCounts();
    QCOMPARE(countOfRdbDatabase(*database), qint64(1));
    QVERIFY(proxy.roundTrips() > 0);
    QCOMPARE(proxy.connectionsAccepted(), std::size_t(0));
}

void LinkProxyTest::stallHoldsTheReplyUntilResumed()
{
    TLinkProxy proxy(quint16(server->port()));
    auto database = connectThrough(proxy);
    proxy.stall();
    std::atomic<qint64> count{0};
    std::thread query([&] { count = countOfRdbDatabase(*database); });
    QTest::qWait(500);
    // Read before the resume, since from then on the count may turn to 1 at any moment.
    const qint64 whileStalled = count;
    proxy.resume();
    QTRY_COMPARE_WITH_TIMEOUT(count.load(), qint64(1), 60'000);
    query.join();
    QCOMPARE(whileStalled, qint64(0));
}

void LinkProxyTest::cutBreaksTheConnection()
{
    TLinkProxy proxy(quint16(server->port()));
    auto database = connectThrough(proxy);
    proxy.cut();
    QVERIFY_THROWS_EXCEPTION(EIBError, countOfRdbDatabase(*database));

    // The relay goes on serving new connections.
    auto second = connectThrough(proxy);
    QCOMPARE(countOfRdbDatabase(*second), qint64(1));
}

QTEST_GUILESS_MAIN(LinkProxyTest)
#include "link_proxy_test.moc"
