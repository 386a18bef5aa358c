#include "TerminationSignals.h"

// TerminateProcess cannot be refused: nothing waits, nothing is blocked.
class TTerminationSignals::TWaiter {};

TTerminationSignals::TTerminationSignals() = default;

TTerminationSignals::~TTerminationSignals() = default;
