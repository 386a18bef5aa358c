#include "DatabaseWorker.h"

#include "SettingsTable.h"
#include "common/Exception.h"

#include "ibx/EIBError.h"

#include <QSemaphore>

#include <algorithm>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

// An attach again after a lost link, on a thread of its own: on a link that has gone
// silent the client waits for an answer that may never come, and the save can give
// it up and leave that thread behind. Whichever comes first, its end or its giving up,
// moves it from Running and wakes the save.
struct TDatabaseWorker::TAttachAgain {
    enum TState { Running, Ended, GivenUp };
    std::unique_ptr<ibx::TIBDatabase> database; // the thread's until it ends
    std::optional<QString> failure;
    std::atomic<TState> state = Running;
    QSemaphore decided;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();

    bool decide(TState outcome)
    {
        TState running = Running;
        if (!state.compare_exchange_strong(running, outcome))
            return false;
        decided.release();
        return true;
    }
};

TDatabaseWorker::TDatabaseWorker(const QStringList& clientLibrary, std::chrono::milliseconds stalledAfter)
    : FStalledAfter(stalledAfter), FDatabase(std::make_unique<ibx::TIBDatabase>(clientLibrary))
{
    FThread.setObjectName(QStringLiteral("database"));
    FContext.moveToThread(&FThread);
    FThread.start();
}

TDatabaseWorker::~TDatabaseWorker()
{
    // Blocking lets the requests already queued finish first and frees the database on the thread
    // that used it, before quit ends the event loop. Called from that thread itself, it would
    // deadlock.
    QMetaObject::invokeMethod(
        &FContext, [this] { FDatabase.reset(); }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

template <typename Request>
void TDatabaseWorker::post(Request request)
{
    QMetaObject::invokeMethod(&FContext, std::move(request), Qt::QueuedConnection);
}

void TDatabaseWorker::open(const QString& databaseName, const QString& user, const QString& password)
{
    post([this, databaseName, user, password] { runOpen(databaseName, user, password); });
}

void TDatabaseWorker::load(const QStringList& names)
{
    post([this, names] { runLoad(names); });
}

void TDatabaseWorker::save(const QStringList& names, const QList<TSettingLabel>& labels, const QStringList& texts)
{
    FInterrupted = false;
    // A connection dropped before is attached again by this save: its calls may stall anew.
    FAborted = false;
    post([this, names, labels, texts] { runSave(names, labels, texts); });
}

std::optional<QString> TDatabaseWorker::close()
{
    const auto requested = std::chrono::steady_clock::now();
    // Shared with the request, which may outlive this call (closeLeftWaiting).
    struct TDetach {
        std::optional<QString> failure;
        QSemaphore done;
    };
    const auto detach = std::make_shared<TDetach>();
    // The analyzer loses the functor object that QMetaObject::invokeMethod hands to Qt,
    // which deletes it after the call, and reports it leaked (inside Qt's header).
    post([this, detach] { // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)
        try {
            if (FDatabase->connected())
                FDatabase->close();
        } catch (const std::exception& error) {
            detach->failure = FailureMessage(error);
        }
        detach->done.release();
    });
    const bool droppedBefore = FAborted;
    for (std::chrono::milliseconds left = FStalledAfter; left > 0ms; left = abortWhenStalled(requested))
        if (detach->done.tryAcquire(1, int(left.count())))
            return detach->failure;
    const QString stalled = QStringLiteral("Il server non ha confermato la chiusura della connessione entro %1: la "
                                           "connessione è stata interrotta.")
                                .arg(InSeconds(FStalledAfter));
    if (!FAborted) {
        FCloseLeftWaiting = true;
        return stalled;
    }
    // Once the connection is dropped the detach returns at once, and the client
    // takes the dropped connection for a detached one: the program says it.
    detach->done.acquire();
    return droppedBefore ? detach->failure : stalled;
}

void TDatabaseWorker::interrupt()
{
    // Set before the cancel, because runSave takes a cancelled statement for an interruption only
    // when it finds this flag set.
    FInterrupted = true;
    FDatabase->cancelOperation(ibx::TCancelKind::Raise);
}

std::chrono::milliseconds TDatabaseWorker::abortWhenStalled(std::chrono::steady_clock::time_point since)
{
    if (FAborted)
        return 0ms;
    {
        const std::lock_guard lock(FAttachMutex);
        if (FAttach) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                std::max(FAttach->began, since) + FStalledAfter - std::chrono::steady_clock::now());
            if (left > 0ms)
                return left;
            FAttach->decide(TAttachAgain::GivenUp);
            return 0ms;
        }
    }
    const auto call = FDatabase->callInProgressSince();
    if (!call)
        return FStalledAfter;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::max(*call, since) + FStalledAfter -
                                                                   std::chrono::steady_clock::now());
    if (left > 0ms)
        return left;
    if (!FDatabase->canCancel())
        return 0ms;
    FAborted = true; // before the drop, so that the save learns why its call failed
    FDatabase->cancelOperation(ibx::TCancelKind::Abort);
    return 0ms;
}

void TDatabaseWorker::runOpen(const QString& databaseName, const QString& user, const QString& password)
{
    try {
        FDatabase->setDatabaseName(databaseName);
        FDatabase->setUserName(user);
        FDatabase->setPassword(password);
        FDatabase->open();
        emit opened();
    } catch (const std::exception& failure) {
        emit startFailed(FailureMessage(failure));
    }
}

void TDatabaseWorker::runLoad(const QStringList& names)
{
    if (!FDatabase->connected())
        return; // the open's failure has been signalled
    try {
        {
            TSettingsReader reader(*FDatabase);
            for (qsizetype index = 0; index < names.size(); ++index) {
                // The right side is evaluated first, so a read that throws leaves no empty entry
                // for runSave to find.
                TStoredText& stored = FLoaded[names[index]] = reader.ReadStored(names[index]);
                emit settingRead(int(index), stored.text);
            }
        } // nothing stays prepared while the dialog waits for the operator
        emit loaded();
    } catch (const std::exception& failure) {
        emit startFailed(FailureMessage(failure));
    }
}

void TDatabaseWorker::runSave(const QStringList& names, const QList<TSettingLabel>& labels, const QStringList& texts)
{
    if (FLinkLost) {
        if (!attachAgain())
            return;
        FLinkLost = false;
    }
    qsizetype index = 0;
    try {
        {
            TSettingsWriter writer(*FDatabase, &FInterrupted);
            for (; index < texts.size(); ++index) {
                emit writing(int(index));
                const auto loaded = FLoaded.find(names[index]);
                if (loaded != FLoaded.end() && loaded->second.text == texts[index])
                    writer.WriteBack(names[index], loaded->second);
                else
                    writer.Write(names[index], texts[index], labels[index]);
            }
        } // the statements are freed before the dialog learns the save is over
        emit saved();
    } catch (const EWriteInterrupted&) {
        emit interrupted(int(index));
    } catch (const ECommitUnconfirmed& failure) {
        FLinkLost = true;
        emit unconfirmed(int(index), FailureMessage(failure));
    } catch (const ibx::EIBError& failure) {
        // The server's cancel of a statement it was executing ends the save alike.
        if (failure.cancelled() && FInterrupted) {
            emit interrupted(int(index));
        } else if (failure.connectionLost()) {
            FLinkLost = true;
            emit saveFailed(int(index), FAborted ? TSaveFailure::NotStopped : TSaveFailure::LinkLost,
                            FailureMessage(failure));
        } else {
            emit saveFailed(int(index), TSaveFailure::Refused, FailureMessage(failure));
        }
    } catch (const std::exception& failure) {
        emit saveFailed(int(index), TSaveFailure::Refused, FailureMessage(failure));
    }
}

// Reports why when it did not attach.
bool TDatabaseWorker::attachAgain()
{
    emit reattaching();
    FDatabase->release();
    auto attach = std::make_shared<TAttachAgain>();
    attach->database = FDatabase->sameLogin();
    {
        const std::lock_guard lock(FAttachMutex);
        FAttach = attach;
    }
    ++*FAttachesRunning;
    std::thread([attach, running = FAttachesRunning] {
        try {
            attach->database->open();
        } catch (const std::exception& failure) {
            attach->failure = FailureMessage(failure);
        }
        if (!attach->decide(TAttachAgain::Ended))
            attach->database.reset(); // given up: detached here, nobody else waits for it
        --*running;
    }).detach();
    attach->decided.acquire();
    {
        const std::lock_guard lock(FAttachMutex);
        FAttach.reset();
    }
    if (attach->state == TAttachAgain::GivenUp) {
        emit saveFailed(0, TSaveFailure::NotAttached,
                        QStringLiteral("Il server non ha risposto entro %1: la connessione non è stata riaperta.")
                            .arg(InSeconds(FStalledAfter)));
        return false;
    }
    if (attach->failure) {
        emit saveFailed(0, TSaveFailure::NotAttached, *attach->failure);
        return false;
    }
    FDatabase->adopt(*attach->database);
    return true;
}
