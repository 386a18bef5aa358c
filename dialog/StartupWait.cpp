#include "StartupWait.h"

#include "Settings.h"
#include "StartupProgress.h"

#include "common/Exception.h"
#include "storage/DatabaseController.h"

TStartupWait::TStartupWait(TDatabaseController& database, const QString& databaseName, const TSettings& settings,
                           TTextTaker takeText, const TWaitTimings& timings)
    : FDatabaseName(databaseName), FSettings(settings), FTakeText(std::move(takeText)),
      FShowSecondsFrom(timings.showSecondsFrom)
{
    connect(&database, &TDatabaseController::opened, this, [this] { showReading({}); });
    connect(&database, &TDatabaseController::settingRead, this, &TStartupWait::takeText);
    connect(&database, &TDatabaseController::loaded, this, [this] { finish(std::nullopt); });
    connect(&database, &TDatabaseController::startFailed, this, [this](const QString& message) { finish(message); });
    FProgressDelay.setSingleShot(true);
    FProgressDelay.setInterval(timings.showProgressAfter);
    connect(&FProgressDelay, &QTimer::timeout, this, &TStartupWait::showProgress);
}

TStartupWait::~TStartupWait() = default;

std::optional<QString> TStartupWait::run()
{
    // The end may have come before this call: quit() on a loop not yet running is lost, and exec()
    // would then wait for an end already past.
    if (!FEnded) {
        FWaited.start();
        FProgressDelay.start();
        FLoop.exec();
    }
    FProgressDelay.stop();
    FProgress.reset();
    return FFailure;
}

void TStartupWait::showReading(TSettingIndex setting)
{
    if (FEnded || setting.value >= FSettings.size())
        return;
    FReading = FSettings[setting].caption;
    if (FProgress)
        FProgress->showReading(FReading);
}

void TStartupWait::takeText(TSettingIndex setting, const QString& text)
{
    if (FEnded)
        return;
    showReading(setting.next()); // the database thread reads the next one meanwhile
    try {
        FTakeText(setting, text);
    } catch (const std::exception& failure) {
        finish(FailureMessage(failure));
    }
}

void TStartupWait::finish(std::optional<QString> failure)
{
    if (FEnded)
        return;
    FEnded = true;
    FFailure = std::move(failure);
    FLoop.quit();
}

void TStartupWait::showProgress()
{
    FProgress = std::make_unique<TStartupProgress>(FDatabaseName, FWaited, FShowSecondsFrom);
    if (!FReading.isEmpty())
        FProgress->showReading(FReading);
    connect(FProgress.get(), &QDialog::rejected, this, [this] {
        FAbandoned = true;
        finish(std::nullopt);
    });
    FProgress->appear();
}
