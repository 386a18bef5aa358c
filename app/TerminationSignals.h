#pragma once

#include <memory>

// Makes SIGINT and SIGTERM end the process by their default action at any moment,
// whatever handlers a library installs later (the database client takes both over
// while it attaches, and would keep the program alive). Blocks them in the calling
// thread, and so in every thread started after it, and has one thread of its own wait
// for them; a child forked by any thread starts with them unblocked. Create it first
// in main, before any other thread exists; it lives until main returns.
//
// The client layer gives the default actions back after each attach as well
// (ibx::restoreTerminationSignals), for programs that run without this guard; here
// the signals never reach a handler of the library's, blocked as they are.
//
// On Windows (TerminationSignalsWindows.cpp) there is nothing to guard: a process is
// ended with TerminateProcess, which no handler can refuse.
class TTerminationSignals {
public:
    TTerminationSignals();
    // Stops the waiting thread: from here on the process is ending anyway.
    ~TTerminationSignals();

    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    class TWaiter; // the platform's
    std::unique_ptr<TWaiter> FWaiter;
};
