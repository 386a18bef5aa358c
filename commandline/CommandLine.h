#pragma once

#include "ArgumentTokens.h"
#include "ProcessArguments.h"
#include "common/ParameterList.h"

#include <QList>
#include <QString>

// The command-line argument: "Codice_utente 1 DBServer <ip> DBalias <alias> DBuser
// <utente> DBpassword <pwd>", passed by the host as one quoted argument.

// The five keywords in the order missing ones are listed.
inline constexpr const char* CommandLineKeywords[] = {"codice_utente", "dbserver", "dbalias", "dbuser", "dbpassword"};

// What the argument's tokens say: the parameters they give, complete or not, and
// where each non-empty password value lies in the argument, from its first character
// to its last (the blanks around it excluded), in order: the last is the one in use,
// and the earlier ones are just as secret.
struct TCommandLine {
    TParameterList params;
    QList<TArgumentSpan> passwords;
};

// Pairs keywords with their values. Throws Exception with the usage text when there
// are no tokens (no argument at all, or an empty one).
TCommandLine ReadCommandLine(const QList<TArgumentToken>& tokens);

// ReadCommandLine on the process's first argument. Every password is overwritten in
// the argument's memory at once, before a check can fail, so that it is gone from the
// process list while a report waits for the operator.
TCommandLine ReadProcessCommandLine(TProcessArguments& arguments);

// Throws Exception listing the keywords that have no value.
void RequireEveryParameter(const TParameterList& params);

// Both of the above on an argument held as text.
TParameterList ParseCommandLineArgument(const QString& argument);

// The user code of the parameter list, or 0 when it is not a whole number.
qint32 UserCodeOf(const TParameterList& params);
