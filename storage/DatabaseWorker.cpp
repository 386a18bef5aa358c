#include "DatabaseWorker.h"

#include "SettingsTable.h"
#include "common/Exception.h"

#include "ibx/EIBError.h"

#include <QSemaphore>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

TDatabaseWorker::TDatabaseWorker(const QStringList& clientLibrary)
    : FDatabase(std::make_unique<ibx::TIBDatabase>(clientLibrary))
{
    FThread.setObjectName(QStringLiteral("database"));
    FContext.moveToThread(&FThread);
    FThread.start();
}

TDatabaseWorker::~TDatabaseWorker()
{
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
    for (std::chrono::milliseconds left = StalledAfter; left > 0ms; left = abortWhenStalled(requested))
        if (detach->done.tryAcquire(1, int(left.count())))
            return detach->failure;
    const QString stalled = QStringLiteral("Il server non ha confermato la chiusura della connessione entro %1 "
                                           "secondi: la connessione è stata interrotta.")
                                .arg(StalledAfter.count() / 1000);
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
    FInterrupted = true;
    FDatabase->cancelOperation(ibx::TCancelKind::Raise);
}

std::chrono::milliseconds TDatabaseWorker::abortWhenStalled(std::chrono::steady_clock::time_point since)
{
    if (FAborted)
        return 0ms;
    const auto call = FDatabase->callInProgressSince();
    if (!call)
        return StalledAfter;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::max(*call, since) + StalledAfter -
                                                                   std::chrono::steady_clock::now());
    if (left > 0ms)
        return left;
    if (!FDatabase->canCancel())
        return 0ms;
    FDatabase->cancelOperation(ibx::TCancelKind::Abort);
    FAborted = true;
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
    qsizetype index = 0;
    try {
        {
            TSettingsWriter writer(*FDatabase, &FInterrupted);
            for (; index < texts.size(); ++index) {
                emit writing(int(index));
                const auto loaded = FLoaded.find(names[index]);
                if (loaded != FLoaded.end() && loaded->second.text == texts[index])
                    writer.WriteBytes(names[index], loaded->second.bytes);
                else
                    writer.Write(names[index], texts[index], labels[index]);
            }
        } // the statements are freed before the dialog learns the save is over
        emit saved();
    } catch (const EWriteInterrupted&) {
        emit interrupted(int(index));
    } catch (const ECommitUnconfirmed& failure) {
        emit unconfirmed(int(index), FailureMessage(failure));
    } catch (const ibx::EIBError& failure) {
        // The server's cancel of a statement it was executing ends the save alike.
        if (failure.cancelled() && FInterrupted)
            emit interrupted(int(index));
        else
            emit saveFailed(FailureMessage(failure));
    } catch (const std::exception& failure) {
        emit saveFailed(FailureMessage(failure));
    }
}
