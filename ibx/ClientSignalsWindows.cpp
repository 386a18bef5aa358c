#include "ClientSignals.h"

namespace ibx {

// Nothing to give back: a process ends by TerminateProcess, which no handler refuses.
void restoreTerminationSignals() {}

} // namespace ibx
