#pragma once

#include <QList>
#include <QString>

#include <chrono>

class FirebirdServer;
class Report;

// The dialog's steps over a relayed link (tests/support/LinkProxy): how many round
// trips each takes on the wire, and how long it takes when each direction of the
// link adds a delay, as a branch office's VPN does. The project runs against the
// floor that prepares every statement for every setting. `filled` holds the twelve
// global settings, `empty` none; the steps are time to ready (parse, attach, load),
// load, save with the rows present and save into the empty table.

// One server the round trips are counted on: its name in the report and its
// databases, `filled` with the twelve global settings, `empty` without any.
struct CountedServer {
    QString name;
    const FirebirdServer& server;
    QString filled;
    QString empty;
};

// The round trips of each step, per step and per setting, for the project and the
// floor, on each server side by side (a login may take more on one than on the
// other), counted through a relay adding `oneWay` in each direction: on a link that
// slow, the answer to a request the client does not wait for (the close of a
// cursor, the free of a statement) cannot slip in between two of its requests and
// split what it sends at once into two counted bursts, as it can on plain loopback.
// A burst the client sends without waiting for its answer counts too: the frees that
// end the project's sequences are one.
void ReportRoundTrips(Report& report, const QList<CountedServer>& servers, std::chrono::milliseconds oneWay);

// The project's round trips for load and save on a TABX whose TESTO is a text blob,
// `filled` holding the twelve settings and `empty` none, counted as above: what a blob
// adds to each setting, beside the same steps on the VARCHAR of `varcharFilled` and
// `varcharEmpty`.
void ReportBlobRoundTrips(Report& report, const FirebirdServer& server, const QString& filled, const QString& empty,
                          const QString& varcharFilled, const QString& varcharEmpty, std::chrono::milliseconds oneWay);

// The times of each step through a relay adding `oneWay` in each direction.
void ReportSlowLink(Report& report, const FirebirdServer& server, const QString& filled, const QString& empty,
                    std::chrono::milliseconds oneWay, int repetitions);
