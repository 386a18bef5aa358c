#include "TerminationSignals.h"

#include <csignal>
#include <cstdlib>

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

TTerminationSignals::TTerminationSignals()
{
    const sigset_t termination = TerminationSet();
    // Registered once for the process, whatever number of these it makes.
    static const int registered = pthread_atfork(nullptr, nullptr, UnblockInChild);
    (void)registered;
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);
    FWaiter = std::thread([this, termination] {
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

TTerminationSignals::~TTerminationSignals()
{
    FEnding = true;
    pthread_kill(FWaiter.native_handle(), SIGTERM);
    FWaiter.join();
}
