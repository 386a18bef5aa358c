#pragma once

#include <atomic>

namespace ibx {

// A request, from any thread, that the work on one attachment stop: it stands while
// the attachment's thread has made its calls interruptible (TIBDatabase::TInterruptible).
// A request made outside that span waits for clear() by whoever begins the next work.
class TInterruptRequest {
public:
    TInterruptRequest() = default;
    TInterruptRequest(const TInterruptRequest&) = delete;
    TInterruptRequest& operator=(const TInterruptRequest&) = delete;

    void raise() { FRaised = true; }
    void clear() { FRaised = false; }
    bool raised() const { return FRaised; }
    // Whether the next call is to be refused.
    bool stands() const { return FInterruptible && FRaised; }
    void setInterruptible(bool interruptible) { FInterruptible = interruptible; }

private:
    std::atomic<bool> FRaised = false;
    std::atomic<bool> FInterruptible = false;
};

} // namespace ibx
