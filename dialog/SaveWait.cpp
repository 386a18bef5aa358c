#include "SaveWait.h"

#include "OutcomeReports.h"
#include "Settings.h"
#include "WaitIndicator.h"
#include "storage/DatabaseController.h"

#include <QPushButton>

TSaveWait::TSaveWait(TDatabaseController& database, const TSettings& settings, const TBusyLine& busyLine,
                     const TWaitTimings& timings)
    : FDatabase(database), FSettings(settings), FTimings(timings), PanelSalvataggio(busyLine.PanelSalvataggio),
      waitSalvataggio(busyLine.waitSalvataggio), btnInterrompi(busyLine.btnInterrompi)
{
    connect(btnInterrompi, &QPushButton::clicked, this, &TSaveWait::interrupt);
    FBusyLineDelay.setSingleShot(true);
    FBusyLineDelay.setInterval(timings.showBusyLineAfter);
    connect(&FBusyLineDelay, &QTimer::timeout, this, &TSaveWait::showBusyLine);
    connect(&database, &TDatabaseController::reattaching, this, &TSaveWait::showReattaching);
    connect(&database, &TDatabaseController::writing, this, &TSaveWait::showWriting);
    connect(&database, &TDatabaseController::saveEnded, this, &TSaveWait::writeEnded);
}

TSaveWait::~TSaveWait() = default;

void TSaveWait::begin(std::optional<QString> failureOnceWritten)
{
    FStep = TStep::Quiet;
    FFailureOnceWritten = std::move(failureOnceWritten);
    FNotReached = {};
    PanelSalvataggio->window()->setCursor(Qt::WaitCursor);
    waitSalvataggio->begin({});
    FBusyLineDelay.start();
}

void TSaveWait::showBusyLine()
{
    FStep = TStep::BusyLineShown;
    PanelSalvataggio->show();
    btnInterrompi->setEnabled(true);
    btnInterrompi->setFocus();
}

void TSaveWait::endBusyLine()
{
    FBusyLineDelay.stop();
    PanelSalvataggio->hide();
    PanelSalvataggio->window()->unsetCursor();
}

void TSaveWait::showReattaching()
{
    waitSalvataggio->setText(QStringLiteral("Riconnessione al server in corso…"));
}

void TSaveWait::showWriting(TSettingIndex setting)
{
    FNotReached = setting.next();
    waitSalvataggio->setText(QStringLiteral("Salvataggio di %1 in corso…").arg(FSettings[setting].caption));
}

void TSaveWait::interrupt()
{
    if (FStep != TStep::BusyLineShown)
        return;
    FStep = TStep::Interrupting;
    btnInterrompi->setEnabled(false);
    FDatabase.interrupt();
}

void TSaveWait::writeEnded(const TSaveOutcome& outcome)
{
    if (outcome.kind != TSaveOutcome::TKind::Saved) {
        end(SaveReport(FSettings, outcome, FTimings.stalledAfter));
        return;
    }
    if (FFailureOnceWritten) {
        // Every text given has been written: the first one not taken failed.
        end(SaveReport(FSettings, {TSaveOutcome::TKind::Refused, FNotReached, *FFailureOnceWritten},
                       FTimings.stalledAfter));
        return;
    }
    FStep = TStep::None;
    endBusyLine();
    emit saved();
}

void TSaveWait::end(const QString& failure)
{
    endBusyLine();
    emit failed(failure);
    FStep = TStep::None;
}
