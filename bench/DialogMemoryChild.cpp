// Memory child: the program as a host starts it, up to its dialog loaded and shown.
// It links what the program links and nothing of the bench.

#include "PeakMemoryPrinter.h"

#include "commandline/ProcessArguments.h"
#include "dialog/UMain.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TProcessArguments arguments(argc, argv);
    TfrmMain frmMain(arguments);
    if (!frmMain.readyToSave())
        return EXIT_FAILURE;
    return ReportPeakMemory(frmMain);
}
