#include "DatabaseJob.h"

#include "WaitTimings.h"
#include "common/Exception.h"

#include "ibx/EIBError.h"

TDatabaseJob::TDatabaseJob(const QStringList& clientLibrary, std::chrono::milliseconds stalledAfter)
    : FDatabase(std::make_unique<ibx::TIBDatabase>(clientLibrary)), FWatchdog(*FDatabase, stalledAfter)
{
}

TDatabaseJob::~TDatabaseJob() = default;

void TDatabaseJob::end()
{
    FDatabase.reset();
}

void TDatabaseJob::open(const QString& databaseName, const QString& user, const QString& password)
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

void TDatabaseJob::load(const QStringList& names)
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

void TDatabaseJob::save(const QStringList& names, const QList<TSettingLabel>& labels, const QStringList& texts)
{
    if (FLinkLost) {
        if (!attachAgain())
            return;
        FLinkLost = false;
    }
    qsizetype index = 0;
    try {
        {
            const ibx::TIBDatabase::TInterruptible interruptible(*FDatabase);
            TSettingsWriter writer(*FDatabase);
            for (; index < texts.size(); ++index) {
                emit writing(int(index));
                const auto loaded = FLoaded.find(names[index]);
                if (loaded != FLoaded.end() && loaded->second.text == texts[index])
                    writer.WriteBack(names[index], loaded->second);
                else
                    writer.Write(names[index], texts[index], labels[index]);
            }
        } // the statements are freed before the dialog learns the save is over
        emit saveEnded({});
    } catch (const ECommitUnconfirmed& failure) {
        FLinkLost = true;
        emit saveEnded({TSaveOutcome::TKind::Unconfirmed, int(index), FailureMessage(failure)});
    } catch (const ibx::EIBError& failure) {
        // Stopped before a call, or the server's cancel of a statement it was executing.
        if (failure.interrupted() || (failure.cancelled() && FDatabase->interruptRequested())) {
            emit saveEnded({TSaveOutcome::TKind::Interrupted, int(index), {}});
        } else if (failure.connectionLost()) {
            FLinkLost = true;
            emit saveEnded({FWatchdog.aborted() ? TSaveOutcome::TKind::NotStopped : TSaveOutcome::TKind::LinkLost,
                            int(index), FailureMessage(failure)});
        } else {
            emit saveEnded({TSaveOutcome::TKind::Refused, int(index), FailureMessage(failure)});
        }
    } catch (const std::exception& failure) {
        emit saveEnded({TSaveOutcome::TKind::Refused, int(index), FailureMessage(failure)});
    }
}

void TDatabaseJob::detach(const std::shared_ptr<TDetachRequest>& request)
{
    try {
        if (FDatabase->connected())
            FDatabase->close();
    } catch (const std::exception& error) {
        request->failure = FailureMessage(error);
    }
    request->done.release();
}

// Reports why when it did not attach.
bool TDatabaseJob::attachAgain()
{
    emit reattaching();
    FDatabase->release();
    auto attach = std::make_shared<TAttachAgain>();
    attach->database = FDatabase->sameLogin();
    FWatchdog.attachAgain(attach);
    if (attach->state == TAttachAgain::GivenUp) {
        emit saveEnded({TSaveOutcome::TKind::NotAttached, 0,
                        QStringLiteral("Il server non ha risposto entro %1: la connessione non è stata riaperta.")
                            .arg(InSeconds(FWatchdog.stalledAfter()))});
        return false;
    }
    if (attach->failure) {
        emit saveEnded({TSaveOutcome::TKind::NotAttached, 0, *attach->failure});
        return false;
    }
    FDatabase->adopt(*attach->database);
    return true;
}
