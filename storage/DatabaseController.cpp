#include "DatabaseController.h"

#include "DatabaseJob.h"

using namespace std::chrono_literals;

namespace {

TCloseOutcome DetachOutcome(const TDetachRequest& detach)
{
    if (detach.failure)
        return {TCloseOutcome::TKind::Refused, *detach.failure};
    return {};
}

} // namespace

TDatabaseController::TDatabaseController(const QStringList& clientLibrary, const TStoredSettings& settings,
                                         std::chrono::milliseconds stalledAfter)
    : FThread(std::make_unique<QThread>()), FJob(std::make_unique<TDatabaseJob>(clientLibrary, settings, stalledAfter)),
      FWatchdog(FJob->watchdog())
{
    qRegisterMetaType<TSaveOutcome>();
    qRegisterMetaType<TSettingIndex>();
    qRegisterMetaType<std::shared_ptr<TDetachRequest>>();
    FThread->setObjectName(QStringLiteral("database"));
    FJob->moveToThread(FThread.get());

    connect(this, &TDatabaseController::openRequested, FJob.get(), &TDatabaseJob::open);
    connect(this, &TDatabaseController::loadRequested, FJob.get(), &TDatabaseJob::load);
    connect(this, &TDatabaseController::saveRequested, FJob.get(), &TDatabaseJob::save);
    connect(this, &TDatabaseController::detachRequested, FJob.get(), &TDatabaseJob::detach);
    connect(this, &TDatabaseController::endRequested, FJob.get(), &TDatabaseJob::end, Qt::BlockingQueuedConnection);

    connect(FJob.get(), &TDatabaseJob::opened, this, &TDatabaseController::opened);
    connect(FJob.get(), &TDatabaseJob::settingRead, this, &TDatabaseController::settingRead);
    connect(FJob.get(), &TDatabaseJob::loaded, this, &TDatabaseController::loaded);
    connect(FJob.get(), &TDatabaseJob::startFailed, this, &TDatabaseController::startFailed);
    connect(FJob.get(), &TDatabaseJob::reattaching, this, &TDatabaseController::reattaching);
    connect(FJob.get(), &TDatabaseJob::writing, this, &TDatabaseController::writing);
    // The watch for a stall ends with the save, before the listeners hear how it went.
    connect(FJob.get(), &TDatabaseJob::saveEnded, this, [this](const TSaveOutcome& outcome) {
        stopWatching();
        emit saveEnded(outcome);
    });

    FAbortDelay.setSingleShot(true);
    connect(&FAbortDelay, &QTimer::timeout, this, &TDatabaseController::abortWhenStalled);
    FThread->start();
}

TDatabaseController::~TDatabaseController()
{
    if (FCloseLeftWaiting) {
        // Its thread waits in the client library for as long as the network makes it:
        // the end of the process ends it, and the job with it.
        FThread.release()->quit();
        static_cast<void>(FJob.release());
        return;
    }
    // The attachment ends on its own thread; the job, idle from then on, with the
    // controller once that thread has finished.
    emit endRequested();
    FThread->quit();
    FThread->wait();
}

void TDatabaseController::open(const QString& databaseName, const QString& user, const QString& password)
{
    emit openRequested(databaseName, user, password);
}

void TDatabaseController::load()
{
    emit loadRequested();
}

void TDatabaseController::save(const QStringList& texts)
{
    FWatchdog.rearm();
    emit saveRequested(texts);
}

TCloseOutcome TDatabaseController::close()
{
    const auto requested = std::chrono::steady_clock::now();
    const auto detach = std::make_shared<TDetachRequest>();
    emit detachRequested(detach);
    const bool droppedBefore = FWatchdog.aborted();
    for (std::chrono::milliseconds left = FWatchdog.stalledAfter(); left > 0ms;
         left = FWatchdog.abortWhenStalled(requested))
        if (detach->done.tryAcquire(1, int(left.count())))
            return DetachOutcome(*detach);
    if (!FWatchdog.aborted()) {
        FCloseLeftWaiting = true;
        return {TCloseOutcome::TKind::Stalled, {}};
    }
    // Once the connection is dropped the detach returns at once, and the client
    // takes the dropped connection for a detached one: the program says it.
    detach->done.acquire();
    return droppedBefore ? DetachOutcome(*detach) : TCloseOutcome{TCloseOutcome::TKind::Stalled, {}};
}

bool TDatabaseController::closeLeftWaiting() const
{
    return FCloseLeftWaiting || FWatchdog.attachesRunning();
}

void TDatabaseController::interrupt()
{
    FInterruptedAt = std::chrono::steady_clock::now();
    FWatchdog.interrupt();
    abortWhenStalled();
}

// After the interrupt the save normally stops at its next step; only a client call
// that stays outstanding for seconds means a link that no longer answers.
void TDatabaseController::abortWhenStalled()
{
    const std::chrono::milliseconds left = FWatchdog.abortWhenStalled(FInterruptedAt);
    if (left > 0ms)
        FAbortDelay.start(left);
}

void TDatabaseController::stopWatching()
{
    FAbortDelay.stop();
}
