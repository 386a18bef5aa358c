#pragma once

#include "storage/CloseOutcome.h"
#include "storage/SaveOutcome.h"

#include <QString>

#include <chrono>

class TSettings;

// The operator's words for how the start, a save and the dialog's end went.

// What the report of a start that failed says before the failure's message.
QString StartFailurePrefix();
// What the report of a save that failed says before SaveReport's text.
QString SaveFailurePrefix();

// What the report of a save that ended before its end says, after its prefix: where the
// save stopped, by the setting's caption, what it had saved and what it did not try, in
// the operator's words; then, on a line of its own, the client's (or the program's)
// message, where there is one. Not for a save that ended saved.
// A save that did not stop was dropped after `stalledAfter`, as was an attach again
// that did not return.
QString SaveReport(const TSettings& settings, const TSaveOutcome& outcome, std::chrono::milliseconds stalledAfter);

// What the report of a detach that did not end closed says; `settingsSaved`: the save
// before it wrote every setting. A detach the server did not confirm was given up
// after `stalledAfter`.
QString CloseReport(const TCloseOutcome& outcome, bool settingsSaved, std::chrono::milliseconds stalledAfter);
