#pragma once

#include <QString>
#include <QStringList>

// Runs a memory child next to the bench's own executable and returns the peak
// resident memory it reports, in KiB. A child that fails or hangs (a start-up
// error report waits for a click) is killed by its pid and reported by an exception.
double PeakMemoryOfChild(const QString& executable, const QStringList& arguments);
