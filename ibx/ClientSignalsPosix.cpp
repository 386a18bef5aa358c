/*
 * Replaces whatever handlers the process has for SIGINT and SIGTERM.
 */
#include "ClientSignals.h"

#include <csignal>

namespace ibx {

void restoreTerminationSignals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

} // namespace ibx
