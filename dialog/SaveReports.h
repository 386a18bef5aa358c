#pragma once

#include "storage/SaveOutcome.h"

#include <QString>
#include <QStringList>

#include <chrono>

// What the report of a save that ended before its end says, after its prefix: where the
// save stopped, by the setting's caption (`captions` as the settings are written), what
// it had saved and what it did not try, in the operator's words; then, on a line of its
// own, the client's (or the program's) message, where there is one. Not for a save
// that ended saved.
// A save that did not stop was dropped after `stalledAfter`.
QString SaveReport(const QStringList& captions, const TSaveOutcome& outcome, std::chrono::milliseconds stalledAfter);
