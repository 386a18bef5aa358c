// Corvella: the settings editor a host application starts with one argument,
// "Codice_utente 1 DBServer <ip> DBalias <alias> DBuser <utente> DBpassword <pwd>".

#include "LibrarySearch.h"
#include "QtTranslation.h"
#include "TerminationSignals.h"

#include "commandline/ProcessArguments.h"
#include "dialog/AccessibilityFactory.h"
#include "dialog/LeftWaiting.h"
#include "dialog/ProgramWindow.h"
#include "dialog/UMain.h"
#include "dialog/WindowIcon.h"

#include <QApplication>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstdlib>

// The settings dialog, the program's main window, while main holds it: set once it is
// made and null again before it is destroyed, which is before the application object is.
TfrmMain* frmMain = nullptr;

int main(int argc, char** argv)
{
    KeepCurrentFolderOutOfLibrarySearch();
    [[maybe_unused]] const TTerminationSignals terminationSignals;
    // Qt would take options such as -reverse or -style out of its arguments; the first
    // argument is the host's whatever it looks like, so Qt sees only the program name.
    int applicationArgc = std::min(argc, 1);
    QApplication application(applicationArgc, argv);
    QApplication::setApplicationName(ProgramTitle());
    // The installed desktop entry, corvella.desktop: by it a desktop finds the window's
    // icon (Wayland's application id; on X11 its StartupWMClass is the application name
    // above) without the program showing in any menu.
    QApplication::setDesktopFileName(QStringLiteral("corvella"));
    [[maybe_unused]] const TQtTranslation qtTranslation;
    InstallAccessibilityFactory();
    // Every window, the start's reports and progress included, and so the taskbar button.
    QApplication::setWindowIcon(CorvellaWindowIcon());

    // The dialog has been closed: the status says so, whatever the thread left waiting.
    SetEndLeftWaiting([] { std::_Exit(EXIT_SUCCESS); });
    TProcessArguments arguments(argc, argv);
    TfrmMain mainWindow(arguments);
    const QScopedValueRollback heldAsMainWindow(frmMain, &mainWindow);
    switch (frmMain->startOutcome()) {
    case TStartOutcome::Ready:
        frmMain->show();
        return QApplication::exec();
    case TStartOutcome::Failed:
        // Reported already; the host learns of it by the status.
        return EXIT_FAILURE;
    case TStartOutcome::Abandoned:
        // The attachment may still wait on the network: nothing to wait for.
        std::_Exit(EXIT_FAILURE);
    }
    return EXIT_FAILURE;
}
