#include "StartupWait.h"

#include "StartupProgress.h"

#include "common/Exception.h"
#include "storage/DatabaseWorker.h"

TStartupWait::TStartupWait(TDatabaseWorker& database, const QString& databaseName, const QStringList& captions,
                           TTextTaker takeText, const TWaitTimings& timings)
    : FDatabaseName(databaseName), FCaptions(captions), FTakeText(std::move(takeText)),
      FShowSecondsFrom(timings.showSecondsFrom)
{
    connect(&database, &TDatabaseWorker::opened, this, [this] { showReading(0); });
    connect(&database, &TDatabaseWorker::settingRead, this, &TStartupWait::takeText);
    connect(&database, &TDatabaseWorker::loaded, this, [this] { finish(std::nullopt); });
    connect(&database, &TDatabaseWorker::startFailed, this, [this](const QString& message) { finish(message); });
    FProgressDelay.setSingleShot(true);
    FProgressDelay.setInterval(timings.showProgressAfter);
    connect(&FProgressDelay, &QTimer::timeout, this, &TStartupWait::showProgress);
}

TStartupWait::~TStartupWait() = default;

std::optional<QString> TStartupWait::run()
{
    if (!FEnded) {
        FWaited.start();
        FProgressDelay.start();
        FLoop.exec();
    }
    FProgressDelay.stop();
    FProgress.reset();
    return FFailure;
}

void TStartupWait::showReading(int index)
{
    if (FEnded || index >= FCaptions.size())
        return;
    FReading = FCaptions[index];
    if (FProgress)
        FProgress->showReading(FReading);
}

void TStartupWait::takeText(int index, const QString& text)
{
    if (FEnded)
        return;
    showReading(index + 1); // the database thread reads the next one meanwhile
    try {
        FTakeText(index, text);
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
