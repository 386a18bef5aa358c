#pragma once

#include "dialog/UMain.h"

#include <QTest>

// The dialog saves on the database's thread: this runs the window's events until the
// save that "Memorizza Chiudi" or Esc started has ended and its outcome (the closed
// window, or the report closed by the operator) has been shown. True unless it was
// still running after two minutes, a bound against hanging rather than a measure.
inline bool SaveEnded(const TfrmMain& dialog)
{
    return QTest::qWaitFor([&dialog] { return !dialog.saving(); }, 120'000);
}
