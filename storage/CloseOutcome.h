#pragma once

#include <QString>

// How the detach at the dialog's end went.
struct TCloseOutcome {
    enum class TKind {
        Closed,  // detached
        Refused, // the client reported a failure: `message`
        Stalled, // the server did not confirm it within the stall watchdog's limit: the
                 // connection was dropped, or is left waiting for the end of the process
    };
    TKind kind = TKind::Closed;
    QString message;
};
