#pragma once

#include <QString>

#include <stdexcept>

namespace ibx {

// What a failure says about the attachment, for the callers that act on it.
enum class TFailureKind {
    Other,
    Cancelled,      // the server stopped the call because the client asked it to (fb_cancel_raise)
    ConnectionLost, // the link to the server broke, or was dropped (fb_cancel_abort)
    UpdateConflict, // the row was changed by a transaction that committed after this one began
};

// A failure of the client library or of the server. Its message is the full text the
// user sees: the client's interpreted error lines in order, joined by CR LF.
class EIBError : public std::runtime_error {
public:
    explicit EIBError(const QString& message, TFailureKind kind = TFailureKind::Other);

    bool cancelled() const { return FKind == TFailureKind::Cancelled; }
    // The call's request or its answer may have been lost on the way: what it asked
    // the server to do may or may not have been done.
    bool connectionLost() const { return FKind == TFailureKind::ConnectionLost; }
    // What the statement would have written over was changed by another program
    // after the transaction began; nothing of the statement was done.
    bool updateConflict() const { return FKind == TFailureKind::UpdateConflict; }

private:
    TFailureKind FKind;
};

} // namespace ibx
