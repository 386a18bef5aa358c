#pragma once

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>

namespace ibx {

// When the client call in progress began, readable from any thread: a call that
// has waited a long time on its own tells a silent link from a slow one, which makes
// many quick calls. The calls it times run one at a time, on one thread.
class TCallClock {
public:
    using Clock = std::chrono::steady_clock;

    TCallClock() = default;
    TCallClock(const TCallClock&) = delete;
    TCallClock& operator=(const TCallClock&) = delete;

    // Its start; nullopt while no call runs.
    std::optional<Clock::time_point> since() const
    {
        const Clock::rep started = FStarted;
        if (started == None)
            return std::nullopt;
        return Clock::time_point(Clock::duration(started));
    }

    // One call, from its start to its end.
    class TCall {
    public:
        explicit TCall(TCallClock& clock) : FClock(clock) { FClock.FStarted = Clock::now().time_since_epoch().count(); }
        ~TCall() { FClock.FStarted = None; }
        TCall(const TCall&) = delete;
        TCall& operator=(const TCall&) = delete;

    private:
        TCallClock& FClock;
    };

private:
    static constexpr Clock::rep None = std::numeric_limits<Clock::rep>::min();
    std::atomic<Clock::rep> FStarted{None};
};

} // namespace ibx
