/*
 * Writes a millisecond wait in Italian seconds for the operator, keeping fractions: 1500 becomes
 * "1,5 secondi".
 */
#include "WaitTimings.h"

#include <QLocale>

using namespace std::chrono_literals;

QString InSeconds(std::chrono::milliseconds time)
{
    // Exactly 1000 ms takes the singular; 1001 ms is already a plural.
    if (time == 1s)
        return QStringLiteral("1 secondo");
    return QLocale(QLocale::Italian).toString(double(time.count()) / 1000.0) + QStringLiteral(" secondi");
}
