#pragma once

#include <QString>

// The modal error report: titled "Error", error icon, only "OK", centred on the
// screen; its text is the prefix, CR LF, and the failure's message.
void ShowErrorReport(const QString& prefix, const QString& message);
