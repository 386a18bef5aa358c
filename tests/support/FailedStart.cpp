/*
 * Runs the same failing start in-process and as a real program, one after the other, and gathers
 * both results for comparison.
 */
#include "FailedStart.h"

#include "OffscreenProgram.h"
#include "StartedDialog.h"

FailedStart StartBothWays(const QList<QByteArray>& arguments)
{
    FailedStart outcome;
    {
        const auto dialog = arguments.isEmpty() ? std::make_unique<StartedDialog>(QString())
                                                : std::make_unique<StartedDialog>(arguments.first());
        outcome.dialogReady = (*dialog)->readyToSave();
        outcome.argumentMemory = dialog->arguments().first();
        // The readiness and argument memory are read before destroy(), the reports after it, so
        // they include any made while closing.
        dialog->destroy();
        outcome.dialogReports = dialog->reportTexts();
    }
    OffscreenProgram program(arguments);
    outcome.programExitCode = program.waitForExit();
    outcome.programReports = program.reports();
    outcome.programOutput = program.output();
    return outcome;
}
