#pragma once

#include "SettingIndex.h"

#include <QMetaType>
#include <QString>

// How a save ended, its one answer: what happened, at which setting, with the client's
// (or the program's) text where there is one.
struct TSaveOutcome {
    enum class TKind {
        Saved,       // every text given is written
        Interrupted, // the interrupt stopped it before `setting`, which is not written
        Unconfirmed, // the link broke as `setting`'s commit ran: it may or may not be stored
        Refused,     // the server or the program refused `setting`'s write; the connection is kept
        LinkLost,    // the link to the server broke at `setting`: the next save attaches again
        NotStopped,  // after the interrupt the server went on waiting at `setting`, until the
                     // stall watchdog dropped the connection: the next save attaches again
        NotAttached, // the save's attach again was refused: nothing was written
        // The save's attach again did not return within the stall watchdog's limit and
        // was given up: nothing was written.
        NotReattachedInTime,
    };
    TKind kind = TKind::Saved;
    // Where it ended, by its place in the order the save writes: those before it are
    // stored, those after it were not tried.
    TSettingIndex setting;
    QString message;
};
Q_DECLARE_METATYPE(TSaveOutcome)
