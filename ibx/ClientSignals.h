#pragma once

namespace ibx {

// On its first attachment the client library takes over SIGINT and SIGTERM: it shuts
// its connections down and lets the process run on without them. A program told to
// end must end, so each attach gives both their default actions back when it returns.
// The program itself also keeps them away from any handler (TTerminationSignals in
// app/); this covers every other user of the layer. On Windows there is nothing to
// give back (ClientSignalsWindows.cpp): a process ends by TerminateProcess.
void restoreTerminationSignals();

} // namespace ibx
