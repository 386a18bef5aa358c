#pragma once

#include <QString>

#include <chrono>

class FirebirdServer;
class Report;

// "Interrompi" on a save over a relayed link (tests/support/LinkProxy) adding
// `oneWay` in each direction: the dialog, started through the relay, saves the
// twelve settings of `filled`; once the busy line shows, "Interrompi" is clicked, and
// what is timed runs from that click to the save report's showing. Also how many
// settings each run wrote before it stopped. The median, the fastest and the slowest
// of `repetitions` runs.
void ReportInterruption(Report& report, const FirebirdServer& server, const QString& filled,
                        std::chrono::milliseconds oneWay, int repetitions);
