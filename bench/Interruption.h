#pragma once

// A signal to stop (SIGINT, SIGTERM, SIGHUP) is turned into an exception at the
// next check, so that unwinding stops the private server and any child process by
// their pids instead of leaving them behind.
void CatchStopSignals();

// Throws std::runtime_error once a stop signal has arrived. Puts the handlers back
// in place first: the client layer restores the default actions at every
// attachment. A signal that arrives after such an attachment and before the next
// check ends the bench at once; the server's watchdog then stops the server.
void ThrowIfInterrupted();
