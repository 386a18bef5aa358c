#pragma once

#include <QString>

#include <chrono>

// The delays and limits of the program's waits, given once to the dialog, which hands
// each part to whoever waits on it. The defaults are the program's own; the tests give
// short ones instead of waiting out these.
struct TWaitTimings {
    // How long a client call may stay outstanding once the operator asked to stop, the
    // close began or a save attached again, before it counts as stalled: the connection
    // is dropped, or the close or the attach again given up.
    std::chrono::milliseconds stalledAfter{3000};
    // How long the start may keep the operator waiting before a window says so.
    std::chrono::milliseconds showProgressAfter{500};
    // How long a save runs quietly before the busy line says what it writes.
    std::chrono::milliseconds showBusyLineAfter{500};
    // Before this a wait is short enough that a count of its seconds would only distract.
    std::chrono::seconds showSecondsFrom{5};
};

// A time as the operator's texts state it: "3 secondi", "1 secondo", "1,5 secondi".
QString InSeconds(std::chrono::milliseconds time);
