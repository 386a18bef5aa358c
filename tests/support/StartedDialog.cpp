/*
 * Builds the dialog from a host-style argument and shows it only when its start went well, while
 * FReports collects and closes the message boxes. Both constructors go through start().
 */
#include "StartedDialog.h"

#include <QApplication>
#include <QTest>

QString HostArgument(const QString& server, const QString& databasePath, const QString& user, const QString& password)
{
    // One arg() call with all four values, so a "%1" inside a password stays as it is instead of
    // being replaced.
    return QString("Codice_utente 1 DBServer %1 DBalias %2 DBuser %3 DBpassword %4")
        .arg(server, databasePath, user, password);
}

StartedDialog::StartedDialog(const QString& argument, const QStringList& clientLibrary, const TWaitTimings& timings)
    : FArguments(argument)
{
    start(clientLibrary, timings);
}

StartedDialog::StartedDialog(const QByteArray& argument) : FArguments(argument)
{
    start(ibx::ClientLibrary::defaultFileNames(), {});
}

StartedDialog::~StartedDialog()
{
    destroy();
}

void StartedDialog::start(const QStringList& clientLibrary, const TWaitTimings& timings)
{
    FDialog = std::make_unique<TfrmMain>(FArguments.arguments(), clientLibrary, timings);
    // The dialog then exists but stays hidden, and isOpen() remains false.
    if (!FDialog->readyToSave() || !FReports.reports.isEmpty())
        return;
    FDialog->show();
    QApplication::setActiveWindow(FDialog.get());
    FOpen = QTest::qWaitForWindowActive(FDialog.get());
}

void StartedDialog::destroy()
{
    FDialog.reset();
    FOpen = false;
}

QStringList StartedDialog::reportTexts() const
{
    QStringList texts;
    for (const ModalReports::Report& report : FReports.reports)
        texts << report.title + u'\n' + report.text;
    return texts;
}
