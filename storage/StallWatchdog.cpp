/*
 * Bounds how long database work can wait on a silent link. One thread calls abortWhenStalled
 * repeatedly, sleeping no longer than the time it returns, while another may be blocked in a
 * client call or in attachAgain. An abort stays in force until rearm, so rearm has to come before
 * the next save's calls.
 */
#include "StallWatchdog.h"

#include "common/Exception.h"

#include "ibx/TIBDatabase.h"

#include <algorithm>
#include <thread>

using namespace std::chrono_literals;

bool TAttachAgain::decide(TState outcome)
{
    TState running = Running;
    // Only the first caller finds Running, so the semaphore is released once and the loser learns
    // from false that the outcome was already settled.
    if (!state.compare_exchange_strong(running, outcome))
        return false;
    decided.release();
    return true;
}

TStallWatchdog::TStallWatchdog(ibx::TIBDatabase& database, std::chrono::milliseconds stalledAfter)
    : FDatabase(database), FStalledAfter(stalledAfter)
{
}

void TStallWatchdog::rearm()
{
    FDatabase.clearInterrupt();
    FAborted = false;
}

void TStallWatchdog::interrupt()
{
    FDatabase.interrupt();
}

std::chrono::milliseconds TStallWatchdog::abortWhenStalled(std::chrono::steady_clock::time_point since)
{
    if (FAborted)
        return 0ms;
    {
        const std::lock_guard lock(FAttachMutex);
        if (FAttach) {
            // With a limit of 5000 ms, a start at 0 and `since` at 2000, a call at 6000 returns
            // 1000. Rounding up keeps a remaining 0.3 ms at 1, not at 0, which would count as due.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                std::max(FAttach->began, since) + FStalledAfter - std::chrono::steady_clock::now());
            if (left > 0ms)
                return left;
            FAttach->decide(TAttachAgain::GivenUp);
            return 0ms;
        }
    }
    const auto call = FDatabase.callInProgressSince();
    if (!call)
        return FStalledAfter;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::max(*call, since) + FStalledAfter -
                                                                   std::chrono::steady_clock::now());
    if (left > 0ms)
        return left;
    if (!FDatabase.canCancel())
        return 0ms;
    FAborted = true; // before the drop, so that the save learns why its call failed
    FDatabase.cancelOperation(ibx::TCancelKind::Abort);
    return 0ms;
}

void TStallWatchdog::attachAgain(const std::shared_ptr<TAttachAgain>& attach)
{
    {
        const std::lock_guard lock(FAttachMutex);
        FAttach = attach;
    }
    ++*FAttachesRunning;
    // The thread holds its own shares of the attach and the counter, so both outlive a save that
    // gave up on it.
    std::thread([attach, running = FAttachesRunning] {
        try {
            attach->database->open();
        } catch (const std::exception& failure) {
            attach->failure = FailureMessage(failure);
        }
        if (!attach->decide(TAttachAgain::Ended))
            attach->database.reset(); // given up: detached here, nobody else waits for it
        --*running;
    }).detach();
    attach->decided.acquire();
    const std::lock_guard lock(FAttachMutex);
    FAttach.reset();
}
