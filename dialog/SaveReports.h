#pragma once

#include "storage/DatabaseWorker.h"

#include <QString>
#include <QStringList>

// What the report of a save that ended before its end says, after its prefix: where the
// save stopped, by the setting's caption (`captions` as the settings are written), what
// it had saved and what it did not try, in the operator's words; then, on a line of its
// own, the client's (or the program's) message, where there is one.

// "Interrompi" stopped the save before the setting `index`.
QString InterruptedReport(const QStringList& captions, int index);
// The link broke while the setting `index` was being committed.
QString UnconfirmedReport(const QStringList& captions, int index, const QString& message);
// The save failed at the setting `index`, for the reason `why`; a save that did not stop
// was dropped after `stalledAfter`.
QString FailedReport(const QStringList& captions, int index, TDatabaseWorker::TSaveFailure why, const QString& message,
                     std::chrono::milliseconds stalledAfter);
