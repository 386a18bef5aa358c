/*
 * Stores the signal's number in the handler, which must not throw, and raises the exception later
 * from ordinary code.
 */
#include "Interruption.h"

#include <csignal>
#include <stdexcept>
#include <string>

namespace {

// Never reset: once it is set, each later check throws.
volatile std::sig_atomic_t StopSignal = 0;

extern "C" void rememberStopSignal(int signal)
{
    StopSignal = signal;
}

} // namespace

void CatchStopSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, rememberStopSignal);
}

void ThrowIfInterrupted()
{
    CatchStopSignals();
    if (StopSignal != 0)
        throw std::runtime_error("interrupted by signal " + std::to_string(StopSignal));
}
