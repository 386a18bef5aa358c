#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay on 127.0.0.1 between a client and a server on a loopback port, under
// the test's control: it can slow the link down, stall it (nothing moves, the
// sockets stay open, as on a network that silently stops delivering) or cut it, and
// it counts the client's round trips. One thread relays every connection; the
// destructor closes every socket and joins it.
class TLinkProxy {
public:
    // Listens on `port` at once, by default a free loopback port: a relay made again on
    // the port of one that is gone brings the link back, as a server that restarted.
    explicit TLinkProxy(quint16 targetPort, quint16 port = 0);
    ~TLinkProxy();

    TLinkProxy(const TLinkProxy&) = delete;
    TLinkProxy& operator=(const TLinkProxy&) = delete;

    quint16 port() const { return FPort; }
    QString server() const; // "127.0.0.1/<port>", the server part of a connection string

    // Added to each direction: every chunk read is held this long before it is sent on.
    void setDelay(std::chrono::milliseconds oneWay);
    // Stops moving data both ways, new connections included; resume() lets it go on.
    void stall();
    void resume();
    // Closes every relayed connection now, both ends; later connections are relayed.
    void cut();

    // Client-to-server bursts: a client send that follows server data, or is the
    // first on its connection. With one request in flight, one per round trip.
    std::size_t roundTrips() const { return FRoundTrips; }
    std::size_t connectionsAccepted() const { return FConnectionsAccepted; }
    void resetCounts();

private:
    struct Link;
    struct Chunk;

    void run();
    void wake();
    void acceptClient();
    bool relay(Link& link, bool fromClient, std::chrono::steady_clock::time_point now);
    bool sendDue(Link& link, bool toServer, std::chrono::steady_clock::time_point now);

    quint16 FTargetPort;
    quint16 FPort = 0;
    int FListener = -1;
    int FWakeRead = -1;
    int FWakeWrite = -1;

    std::mutex FMutex; // guards the requests below
    std::chrono::milliseconds FDelay{0};
    bool FStalled = false;
    bool FCutRequested = false;
    bool FStopRequested = false;

    std::atomic<std::size_t> FRoundTrips{0};
    std::atomic<std::size_t> FConnectionsAccepted{0};

    std::vector<std::unique_ptr<Link>> FLinks; // relay thread only
    std::thread FThread;
};
