#include "TerminationSignals.h"

#include <csignal>
#include <cstdlib>
#include <thread>

#include <pthread.h>

void EndOnTerminationSignals()
{
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGINT);
    sigaddset(&termination, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &termination, nullptr);
    // Lives as long as the process: the signal is its only way out.
    std::thread([termination] {
        int received = 0;
        while (sigwait(&termination, &received) != 0) {
        }
        std::signal(received, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, received);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(received);
        // Reached only if a handler came back between the two calls above.
        std::_Exit(128 + received);
    }).detach();
}
