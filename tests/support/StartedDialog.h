#pragma once

#include "ProgramArguments.h"

#include "dialog/UMain.h"

#include <memory>

// The argument a host passes for a database of a server.
QString HostArgument(const QString& server, const QString& databasePath, const QString& user, const QString& password);

// The dialog started from the arguments, shown and active; nullptr (with a warning
// naming any report) when the start failed.
std::unique_ptr<TfrmMain> OpenDialog(ProgramArguments& arguments);
