#pragma once

#include <atomic>
#include <thread>

// Makes SIGINT and SIGTERM end the process by their default action at any moment,
// whatever handlers a library installs later (the database client takes both over
// while it attaches, and would keep the program alive). Blocks them in the calling
// thread, and so in every thread started after it, and has one thread of its own wait
// for them; a child forked by any thread starts with them unblocked. Create it first
// in main, before any other thread exists; it lives until main returns.
#ifdef _WIN32
// Windows ends a process with TerminateProcess, which no handler can refuse.
class TTerminationSignals {};
#else
class TTerminationSignals {
public:
    TTerminationSignals();
    // Stops the waiting thread: from here on the process is ending anyway.
    ~TTerminationSignals();

    TTerminationSignals(const TTerminationSignals&) = delete;
    TTerminationSignals& operator=(const TTerminationSignals&) = delete;

private:
    std::atomic<bool> FEnding = false;
    std::thread FWaiter;
};
#endif
