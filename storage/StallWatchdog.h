#pragma once

#include <QSemaphore>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace ibx {
class TIBDatabase;
}

// An attach again after a lost link, on a thread of its own: on a link that has gone
// silent the client waits for an answer that may never come, and the save can give
// it up and leave that thread behind. Whichever comes first, its end or its giving up,
// moves it from Running and wakes the save.
struct TAttachAgain {
    enum TState { Running, Ended, GivenUp };
    std::unique_ptr<ibx::TIBDatabase> database; // the attaching thread's until it ends
    std::optional<QString> failure;
    std::atomic<TState> state = Running;
    QSemaphore decided;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();

    bool decide(TState outcome);
};

// What stops the database work from outside it: the operator's request to stop a
// save, and the abort of a link that no longer answers. Made for both threads: the
// window's asks (interrupt, abortWhenStalled) while the database thread works and
// learns from it why a call failed.
class TStallWatchdog {
public:
    // `stalledAfter`: how long a client call may stay outstanding once it is waited on
    // (TWaitTimings::stalledAfter).
    TStallWatchdog(ibx::TIBDatabase& database, std::chrono::milliseconds stalledAfter);
    TStallWatchdog(const TStallWatchdog&) = delete;
    TStallWatchdog& operator=(const TStallWatchdog&) = delete;

    std::chrono::milliseconds stalledAfter() const { return FStalledAfter; }

    // A save begins: not interrupted, and a connection dropped before is attached again
    // by it, so its calls may stall anew.
    void rearm();
    // Asks the save to stop at its next step, and the server to cancel the statement
    // it is executing (TIBDatabase::interrupt).
    void interrupt();
    // The connection was dropped by abortWhenStalled.
    bool aborted() const { return FAborted; }

    // A link that no longer answers: once one client call, or an attach again, has been
    // outstanding for stalledAfter, counted from its start or from `since` if that is
    // later, the connection is dropped and that call fails with the client's message
    // (the attach again is given up). Returns how long until the call in progress
    // reaches that (stalledAfter when none runs), or zero once the connection has been
    // dropped, or once it is due and the client cannot drop it (TIBDatabase::canCancel):
    // that call then waits for the network.
    std::chrono::milliseconds abortWhenStalled(std::chrono::steady_clock::time_point since);

    // Runs `attach` on a thread of its own and waits until it ends or is given up.
    void attachAgain(const std::shared_ptr<TAttachAgain>& attach);
    // Attaches again, given up or not, whose threads are still in the client library.
    bool attachesRunning() const { return *FAttachesRunning > 0; }

private:
    ibx::TIBDatabase& FDatabase;
    const std::chrono::milliseconds FStalledAfter;
    std::atomic<bool> FAborted = false;
    std::mutex FAttachMutex;
    std::shared_ptr<TAttachAgain> FAttach; // while a save attaches again
    // Shared with the attaching threads, which may outlive this object.
    const std::shared_ptr<std::atomic<int>> FAttachesRunning = std::make_shared<std::atomic<int>>(0);
};
