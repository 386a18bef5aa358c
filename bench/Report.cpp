/*
 * Prints a table row as soon as its figure is known and remembers the highest project ratio on the
 * way. The constructor prints the table's head, so a Report is created when the rows may begin;
 * finish() comes after the last ratio.
 */
#include "Report.h"

#include <cstdio>

namespace {

// Compares the unrounded value: with a goal of 1.05, a ratio of 1.0504 is printed as 1.050 and
// still MISSED.
QString verdict(double value, double goal)
{
    if (goal <= 0)
        return {};
    return QStringLiteral(" (goal ≤ %1: %2)").arg(goal, 0, 'f', 2).arg(value <= goal ? "met" : "MISSED");
}

} // namespace

Report::Report()
{
    row(QStringLiteral("figure"), QStringLiteral("value"));
    row(QStringLiteral("---"), QStringLiteral("---"));
}

void Report::text(const QString& name, const QString& value)
{
    row(name, value);
}

void Report::milliseconds(const QString& name, double value)
{
    row(name + QStringLiteral(", ms"), QString::number(value, 'f', 3));
}

void Report::kibibytes(const QString& name, double value)
{
    row(name + QStringLiteral(", KiB"), QString::number(value, 'f', 0));
}

void Report::projectRatio(const QString& name, const Comparison& comparison, double goal)
{
    ratio(name, comparison, goal);
    // Strictly greater, so of two equal ratios the first keeps its name in the last row.
    if (comparison.ratio() > FWorst) {
        FWorst = comparison.ratio();
        FWorstName = name;
    }
}

void Report::ratio(const QString& name, const Comparison& comparison, double goal)
{
    row(name, QStringLiteral("%1 (paired: %2 to %3)%4")
                  .arg(comparison.ratio(), 0, 'f', 3)
                  .arg(comparison.pairedRatioLow, 0, 'f', 3)
                  .arg(comparison.pairedRatioHigh, 0, 'f', 3)
                  .arg(verdict(comparison.ratio(), goal)));
}

void Report::finish()
{
    row(QStringLiteral("worst ratio, project / floor (forced writes off): ") + FWorstName,
        QString::number(FWorst, 'f', 3));
}

void Report::row(const QString& name, const QString& value)
{
    std::printf("| %s | %s |\n", name.toUtf8().constData(), value.toUtf8().constData());
    // Shows the row at once even when the output goes to a file or a pipe, and keeps it if a later
    // step fails.
    std::fflush(stdout);
}
