#pragma once

#include <QString>

#include <stdexcept>

namespace ibx {

// A failure of the client library or of the server. Its message is the full text the
// user sees: the client's interpreted error lines in order, joined by CR LF.
class EIBError : public std::runtime_error {
public:
    explicit EIBError(const QString& message, bool cancelled = false);

    QString message() const { return QString::fromUtf8(what()); }
    // The server stopped the call because the client asked it to (fb_cancel_raise).
    bool cancelled() const { return FCancelled; }

private:
    bool FCancelled;
};

} // namespace ibx
