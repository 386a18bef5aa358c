#include "StartedDialog.h"

#include "ModalReports.h"

#include <QApplication>
#include <QTest>

QString HostArgument(const QString& server, const QString& databasePath, const QString& user, const QString& password)
{
    return QString("Codice_utente 1 DBServer %1 DBalias %2 DBuser %3 DBpassword %4")
        .arg(server, databasePath, user, password);
}

std::unique_ptr<TfrmMain> OpenDialog(ProgramArguments& arguments)
{
    ModalReports reports;
    auto dialog = std::make_unique<TfrmMain>(arguments.arguments());
    for (const auto& report : reports.reports)
        qWarning() << "unexpected report:" << report.text;
    if (!dialog->readyToSave() || !reports.reports.isEmpty())
        return nullptr;
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    if (!QTest::qWaitForWindowActive(dialog.get()))
        return nullptr;
    return dialog;
}
