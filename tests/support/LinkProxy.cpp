/*
 * Relays TCP connections to a local server port on one background thread that loops around poll().
 * What relay() reads from one side is queued with a due time, and sendDue() passes it on once that
 * time has come, so a delay never puts the thread to sleep in the middle of a link. stall(),
 * resume() and cut() only set a flag under FMutex on the caller's thread, then write to a pipe
 * that ends the poll(). The links are touched by the relay thread alone until the destructor has
 * joined it.
 */
#include "LinkProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

using Clock = std::chrono::steady_clock;

struct TLinkProxy::Chunk {
    Clock::time_point due;
    std::string bytes;
    // Bytes already passed on: when the socket took 4 of 10, the next send starts at offset 4.
    std::size_t sent = 0;
};

// One relayed connection. A side that reached its end is read no more; the link
// ends once what that side sent has been passed on.
struct TLinkProxy::Link {
    int client = -1;
    int server = -1;
    std::deque<Chunk> toServer;
    std::deque<Chunk> toClient;
    bool clientEnded = false;
    bool serverEnded = false;
    bool failed = false;
    bool clientSpokeLast = false;

    ~Link()
    {
        ::close(client);
        ::close(server);
    }

    bool finished() const { return failed || (clientEnded && toServer.empty()) || (serverEnded && toClient.empty()); }
};

namespace {

[[noreturn]] void fail(const char* what)
{
    throw std::runtime_error(std::string("link proxy: ") + what + ": " + std::strerror(errno));
}

void sendWithoutDelay(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void makeNonBlocking(int socket)
{
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A template because Chunk is a private type of TLinkProxy, which a free function cannot name. The
// front alone is looked at, since chunks leave in the order they came.
template <typename Outbox>
Clock::time_point earliestPending(const Outbox& queue, Clock::time_point soonest)
{
    return queue.empty() ? soonest : std::min(soonest, queue.front().due);
}

} // namespace

TLinkProxy::TLinkProxy(quint16 targetPort, quint16 port) : FTargetPort(targetPort)
{
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListener < 0)
        fail("socket");
    // The connections of a relay gone before may still linger on that port.
    const int reuse = 1;
    ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = loopback(port);
    if (::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(FListener, 16) != 0) {
        ::close(FListener);
        fail("listen");
    }
    // With port 0 the kernel chose the port in bind(), so the real number is read back here.
    socklen_t length = sizeof address;
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
    FPort = ntohs(address.sin_port);
    // A client may give up between poll() and accept4(); a blocking listener would then hold up
    // every link.
    makeNonBlocking(FListener);

    int wakePipe[2];
    if (::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        ::close(FListener);
        fail("pipe");
    }
    FWakeRead = wakePipe[0];
    FWakeWrite = wakePipe[1];
    // Started last, as run() uses the listener and the pipe from its first pass.
    FThread = std::thread([this] { run(); });
}

TLinkProxy::~TLinkProxy()
{
    {
        std::lock_guard lock(FMutex);
        FStopRequested = true;
    }
    wake();
    // The links and descriptors may be closed only after the join; until then the thread may still
    // be polling them.
    FThread.join();
    FLinks.clear();
    ::close(FListener);
    ::close(FWakeRead);
    ::close(FWakeWrite);
}

QString TLinkProxy::server() const
{
    return QStringLiteral("127.0.0.1/%1").arg(FPort);
}

void TLinkProxy::setDelay(std::chrono::milliseconds oneWay)
{
    // No wake() is needed: the delay is read when a chunk arrives, and chunks already queued keep
    // their due time.
    std::lock_guard lock(FMutex);
    FDelay = oneWay;
}

void TLinkProxy::stall()
{
    {
        std::lock_guard lock(FMutex);
        FStalled = true;
    }
    wake();
}

void TLinkProxy::resume()
{
    {
        std::lock_guard lock(FMutex);
        FStalled = false;
    }
    wake();
}

void TLinkProxy::cut()
{
    {
        std::lock_guard lock(FMutex);
        FCutRequested = true;
    }
    wake();
}

void TLinkProxy::resetCounts()
{
    // Whose turn it was on each link is kept, so a burst begun before the reset is not counted
    // again when it goes on.
    FRoundTrips = 0;
    FConnectionsAccepted = 0;
}

void TLinkProxy::wake()
{
    const char signal = 1;
    // A full pipe refuses the byte, which does no harm: the bytes already in it wake the thread
    // just as well.
    [[maybe_unused]] const ssize_t written = ::write(FWakeWrite, &signal, 1);
}

void TLinkProxy::run()
{
    for (;;) {
        bool stalled = false;
        {
            std::lock_guard lock(FMutex);
            if (FStopRequested)
                return;
            // Looked at before the stall, so a stalled link can be cut too.
            if (FCutRequested)
                FLinks.clear();
            FCutRequested = false;
            stalled = FStalled;
        }

        const Clock::time_point now = Clock::now();
        if (!stalled)
            for (auto& link : FLinks)
                if (!sendDue(*link, true, now) || !sendDue(*link, false, now))
                    link->failed = true;
        // After the sending above, so that a side's last chunks are passed on before its link is
        // dropped.
        std::erase_if(FLinks, [](const auto& link) { return link->finished(); });

        // While stalled nothing is read, written or accepted: what the peers send
        // waits in the kernel's buffers, as on a link that stopped delivering.
        std::vector<pollfd> watched{{FWakeRead, POLLIN, 0}, {FListener, short(stalled ? 0 : POLLIN), 0}};
        Clock::time_point soonest = Clock::time_point::max();
        for (const auto& link : FLinks) {
            const auto wants = [&](bool ended, const std::deque<Chunk>& outbox) {
                short events = 0;
                if (stalled)
                    return events;
                if (!ended)
                    events |= POLLIN;
                if (!outbox.empty() && outbox.front().due <= now)
                    events |= POLLOUT;
                return events;
            };
            watched.push_back({link->client, wants(link->clientEnded, link->toClient), 0});
            watched.push_back({link->server, wants(link->serverEnded, link->toServer), 0});
            soonest = earliestPending(link->toClient, earliestPending(link->toServer, soonest));
        }
        int timeoutMs = -1;
        if (!stalled && soonest != Clock::time_point::max()) {
            // Rounded up: with 2.3 ms left, poll() waits 3 ms and the chunk is due on waking,
            // where 2 ms would wake too early and loop for the rest.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(soonest - now);
            timeoutMs = int(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
        }
        if (::poll(watched.data(), watched.size(), timeoutMs) < 0 && errno != EINTR)
            fail("poll");

        char drained[64];
        while (::read(FWakeRead, drained, sizeof drained) > 0) {
        }
        if (stalled)
            continue; // a hang-up seen while stalled is read once the link moves again
        // Taken anew because poll() may have waited long: after 500 ms of waiting, a 100 ms delay
        // counted from the older time would already be over.
        const Clock::time_point received = Clock::now();
        // Entries 0 and 1 are the pipe and the listener, so link 0 has 2 and 3, link 1 has 4 and
        // 5. This holds while FLinks is unchanged since the list was built, which is why
        // acceptClient(), which appends to it, comes after the loop.
        for (std::size_t index = 0; index < FLinks.size(); ++index) {
            Link& link = *FLinks[index];
            const pollfd& client = watched[2 + 2 * index];
            const pollfd& server = watched[3 + 2 * index];
            // Hang-ups and errors go through relay() as well, where recv() tells an orderly end
            // from a broken link.
            if ((client.revents & (POLLIN | POLLHUP | POLLERR)) && !link.clientEnded)
                link.failed |= !relay(link, true, received);
            if ((server.revents & (POLLIN | POLLHUP | POLLERR)) && !link.serverEnded)
                link.failed |= !relay(link, false, received);
        }
        if (watched[1].revents & POLLIN)
            acceptClient();
    }
}

void TLinkProxy::acceptClient()
{
    const int client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    // Owns both sockets from here on, so the early return below closes them.
    auto link = std::make_unique<Link>();
    link->client = client;
    link->server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target = loopback(FTargetPort);
    if (link->server < 0 || ::connect(link->server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
        return; // the client sees its connection closed, as with a refused one
    // Only after connect(): on a non-blocking socket it would return at once with EINPROGRESS and
    // be taken for a refusal.
    makeNonBlocking(link->client);
    makeNonBlocking(link->server);
    // Each chunk goes on when its time has come, as the two ends send theirs (the
    // client and the server both turn Nagle's algorithm off): held back for an
    // acknowledgement, an answer would wait out the other end's delayed ACK.
    sendWithoutDelay(link->client);
    sendWithoutDelay(link->server);
    ++FConnectionsAccepted;
    FLinks.push_back(std::move(link));
}

// Reads what one side sent and queues it for the other; false when the link broke.
bool TLinkProxy::relay(Link& link, bool fromClient, Clock::time_point now)
{
    char buffer[65536];
    const ssize_t count = ::recv(fromClient ? link.client : link.server, buffer, sizeof buffer, 0);
    if (count < 0)
        return errno == EAGAIN || errno == EINTR;
    if (count == 0) {
        (fromClient ? link.clientEnded : link.serverEnded) = true;
        return true;
    }
    // Client, client, server, client counts 2: the second send continues the first burst, the last
    // one follows an answer.
    if (fromClient && !link.clientSpokeLast)
        ++FRoundTrips;
    link.clientSpokeLast = fromClient;
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(FMutex);
        delay = FDelay;
    }
    (fromClient ? link.toServer : link.toClient).push_back({now + delay, std::string(buffer, std::size_t(count))});
    return true;
}

// Sends the chunks whose time has come; false when the link broke.
bool TLinkProxy::sendDue(Link& link, bool toServer, Clock::time_point now)
{
    std::deque<Chunk>& outbox = toServer ? link.toServer : link.toClient;
    const int socket = toServer ? link.server : link.client;
    // Stops at the first chunk not yet due, even if a later one is because the delay was shortened
    // meanwhile; the byte order must hold.
    while (!outbox.empty() && outbox.front().due <= now) {
        Chunk& chunk = outbox.front();
        const ssize_t count =
            ::send(socket, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent, MSG_NOSIGNAL);
        if (count < 0)
            return errno == EAGAIN || errno == EINTR;
        chunk.sent += std::size_t(count);
        if (chunk.sent < chunk.bytes.size())
            return true;
        outbox.pop_front();
    }
    return true;
}
