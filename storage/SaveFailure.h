#pragma once

#include <QMetaType>

// Why a save ended at a setting before its end.
enum class TSaveFailure {
    Refused,     // the server or the program refused that setting's write; the connection is kept
    LinkLost,    // the link to the server broke there: the next save attaches again
    NotStopped,  // after the interrupt the server went on waiting there, until the stall watchdog
                 // dropped the connection: the next save attaches again
    NotAttached, // the save's attach again was refused: nothing was written
};
Q_DECLARE_METATYPE(TSaveFailure)
