#pragma once

#include "Alternation.h"

#include <QString>

// The bench's table, printed row by row as figures arrive (Markdown, so that it can
// be pasted into docs/performance.md): one figure or one ratio per row, and last
// the worst ratio of the project to its floor.
class Report {
public:
    Report();

    void text(const QString& name, const QString& value);
    void milliseconds(const QString& name, double value);
    void kibibytes(const QString& name, double value);
    // The ratio of the medians, with the middle half of the paired ratios; `goal`
    // 0 when it has none. A ratio of the project to its floor counts for the worst.
    void projectRatio(const QString& name, const Comparison& comparison, double goal);
    // Any other ratio, for instance of a large table to a small one.
    void ratio(const QString& name, const Comparison& comparison, double goal);
    // Prints the worst ratio of the project to its floor.
    void finish();

private:
    void row(const QString& name, const QString& value);

    double FWorst = 0;
    QString FWorstName;
};
