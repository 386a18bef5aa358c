#pragma once

#include <QString>

// Time to ready, in milliseconds, on a running QApplication: the dialog constructed
// from its command-line argument (parse, connect, load), against floors built of a
// bare QDialog and a bare attachment. Tearing down is not timed.

// `argument` is the host's one argument: "Codice_utente 1 DBServer ...".
double ProjectReadyMilliseconds(const QString& argument);

// `database` is "server:path" as the client library takes it.
double FloorReadyMilliseconds(const QString& database, const QString& user, const QString& password);

// The same floor followed by the load step's floor on its attachment: the work the
// dialog cannot skip, so that what the project takes beyond it is its own cost.
double FloorReadyAndLoadMilliseconds(const QString& database, const QString& user, const QString& password);
