#pragma once

#include "ParameterList.h"

#include <QString>

// The command-line argument: "Codice_utente 1 DBServer <ip> DBalias <alias> DBuser
// <utente> DBpassword <pwd>", passed by the host as one quoted argument.

// The five keywords in the order missing ones are listed.
inline constexpr const char* CommandLineKeywords[] = {"codice_utente", "dbserver", "dbalias", "dbuser", "dbpassword"};

// Pairs keywords with their values. Throws Exception with the usage text when the
// argument is empty (no argument at all), or listing the missing keywords.
TParameterList ParseCommandLineArgument(const QString& argument);

// The user code of the parameter list, or 0 when it is not a whole number.
qint32 UserCodeOf(const TParameterList& params);
