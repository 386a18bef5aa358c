#pragma once

#include "ModalReports.h"
#include "ProgramArguments.h"

#include "dialog/UMain.h"
#include "ibx/ClientLibrary.h"
#include "storage/WaitTimings.h"

#include <memory>

// The argument a host passes for a database of a server.
QString HostArgument(const QString& server, const QString& databasePath, const QString& user, const QString& password);

// The dialog started in-process as the program starts it. It owns the argument
// vector, the capture of every report shown while it lives (its end included), and
// the dialog, which is shown and made active when the start succeeded.
class StartedDialog {
public:
    explicit StartedDialog(const QString& argument,
                           const QStringList& clientLibrary = ibx::ClientLibrary::defaultFileNames(),
                           const TWaitTimings& timings = {});
    explicit StartedDialog(const QByteArray& argument);
    ~StartedDialog();

    StartedDialog(const StartedDialog&) = delete;
    StartedDialog& operator=(const StartedDialog&) = delete;

    // Started without a report, shown and active.
    bool isOpen() const { return FOpen; }
    TfrmMain* operator->() const { return FDialog.get(); }
    TfrmMain& operator*() const { return *FDialog; }

    // Destroys the dialog, as the end of the program does; the reports stay readable.
    void destroy();

    const QList<ModalReports::Report>& reports() const { return FReports.reports; }
    // "title\ntext" of each report, as the real program's preloaded operator announces them.
    QStringList reportTexts() const;
    ProgramArguments& arguments() { return FArguments; }

private:
    void start(const QStringList& clientLibrary, const TWaitTimings& timings);

    ModalReports FReports; // first: it also closes what the dialog's end shows
    ProgramArguments FArguments;
    std::unique_ptr<TfrmMain> FDialog;
    bool FOpen = false;
};
