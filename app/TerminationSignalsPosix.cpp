#include "TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <pthread.h>

namespace {

sigset_t TerminationSet()
{
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGTERM);
    return termination;
}

// A child that a library forks (dbus-launch, a helper of the platform) starts with
// the forking thread's mask: it must be one SIGINT and SIGTERM end as usual. Only
// async-signal-safe calls here: the child of a threaded process may make no others.
extern "C" void UnblockInChild()
{
    const sigset_t termination = TerminationSet();
    pthread_sigmask(SIG_UNBLOCK, &termination, nullptr);
}

} // namespace

// The thread that waits for the two signals.
class TTerminationSignals::TWaiter {
public:
    TWaiter();
    ~TWaiter();

private:
    std::atomic<bool> FEnding = false;
    std::thread FThread;
};

TTerminationSignals::TTerminationSignals()
{
    // Registered once for the process, whatever number of these it makes.
    static const int registered = pthread_atfork(nullptr, nullptr, UnblockInChild);
    (void)registered;
    const sigset_t termination = TerminationSet();
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);
    FWaiter = std::make_unique<TWaiter>();
}

TTerminationSignals::~TTerminationSignals() = default;

TTerminationSignals::TWaiter::TWaiter()
{
    const sigset_t termination = TerminationSet();
    FThread = std::thread([this, termination] {
        int received = 0;
        while (sigwait(&termination, &received) != 0) {
        }
        if (FEnding)
            return;
        std::signal(received, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, received);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(received);
        // Reached only if a handler came back between the two calls above.
        std::_Exit(128 + received);
    });
}

TTerminationSignals::TWaiter::~TWaiter()
{
    FEnding = true;
    // Not an end of the thread: SIGTERM is blocked in every thread and taken by this
    // one's sigwait, so it only wakes the waiter, which sees FEnding and returns.
    pthread_kill(FThread.native_handle(), SIGTERM); // NOLINT(bugprone-bad-signal-to-kill-thread)
    FThread.join();
}
