/*
 * Times the dialog's start and its two floors in the same way: the stopwatch starts once the
 * arguments are ready and is read while the constructed objects are still alive, so their
 * destructors stay out of the figure.
 */
#include "ReadySteps.h"

#include "Alternation.h"
#include "FloorClient.h"
#include "SettingsSteps.h"

#include "dialog/UMain.h"
#include "support/ModalReports.h"
#include "support/ProgramArguments.h"

#include <QDialog>

#include <stdexcept>

double ProjectReadyMilliseconds(const QString& argument)
{
    ProgramArguments arguments(argument);
    ModalReports reports; // closes a start-up error report, which would otherwise wait for a click
    const Stopwatch watch;
    const TfrmMain frmMain(arguments.arguments());
    const double elapsed = watch.milliseconds();
    // Checked after the time is taken, so it adds nothing to it. Without it a start that gave up
    // early would pass for a fast one.
    if (!frmMain.readyToSave())
        throw std::runtime_error("the dialog did not get ready");
    return elapsed;
}

double FloorReadyMilliseconds(const QString& database, const QString& user, const QString& password)
{
    const Stopwatch watch;
    const QDialog dialog;
    const floorclient::Attachment attachment(database.toStdString(), user.toStdString(), password.toStdString());
    return watch.milliseconds();
}

double FloorReadyAndLoadMilliseconds(const QString& database, const QString& user, const QString& password)
{
    const Stopwatch watch;
    const QDialog dialog;
    floorclient::Attachment attachment(database.toStdString(), user.toStdString(), password.toStdString());
    // Runs on the attachment just made, so attach and load add up in one figure.
    LoadWithFloor(attachment.handle());
    return watch.milliseconds();
}
