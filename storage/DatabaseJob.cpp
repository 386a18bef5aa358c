/*
 * Carries out the requests queued for the database thread and turns their results and exceptions
 * into signals or, for a detach, into the request's own fields. The login that open sets on
 * FDatabase is what attachAgain reuses through sameLogin. What load reads stays in FSettings,
 * where save compares it with the new texts. FLinkLost carries a lost link from one save to the
 * next, which must attach again before it writes.
 */
#include "DatabaseJob.h"

#include "common/Exception.h"

#include "ibx/EIBError.h"

TDatabaseJob::TDatabaseJob(const QStringList& clientLibrary, const TStoredSettings& settings,
                           std::chrono::milliseconds stalledAfter)
    : FDatabase(std::make_unique<ibx::TIBDatabase>(clientLibrary)), FWatchdog(*FDatabase, stalledAfter)
{
    // The order given is kept, because load, save and the signals identify a setting by its
    // position here.
    for (const TStoredSetting& setting : settings)
        FSettings.push_back({setting, std::nullopt});
}

TDatabaseJob::~TDatabaseJob() = default;

void TDatabaseJob::end()
{
    // No other slot may run after this, since they dereference FDatabase without a null test.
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

void TDatabaseJob::load()
{
    if (!FDatabase->connected())
        return; // the open's failure has been signalled
    try {
        {
            TSettingsReader reader(*FDatabase);
            for (int index = 0; index < int(FSettings.size()); ++index) {
                TJobSetting& setting = FSettings[std::size_t(index)];
                setting.loaded = reader.ReadStored(setting.setting.name);
                emit settingRead({index}, setting.loaded->text);
            }
        } // nothing stays prepared while the dialog waits for the operator
        emit loaded();
    } catch (const std::exception& failure) {
        emit startFailed(FailureMessage(failure));
    }
}

void TDatabaseJob::save(const QStringList& texts)
{
    if (FLinkLost) {
        // On failure attachAgain has already emitted saveEnded, and FLinkLost stays set so that
        // the next save tries again.
        if (!attachAgain())
            return;
        FLinkLost = false;
    }
    // Declared outside the try so that the handlers can name where writing stopped: if the second
    // of three texts fails, index is 1.
    int index = 0;
    try {
        {
            const ibx::TIBDatabase::TInterruptible interruptible(*FDatabase);
            TSettingsWriter writer(*FDatabase);
            for (; index < int(texts.size()); ++index) {
                emit writing({index});
                const TJobSetting& setting = FSettings[std::size_t(index)];
                const QString& text = texts[index];
                // A setting the load never reached has nothing to compare with and goes to Write.
                if (setting.loaded && setting.loaded->text == text)
                    writer.WriteBack(setting.setting.name, *setting.loaded);
                else
                    writer.Write(setting.setting.name, text, setting.setting.label);
            }
        } // the statements are freed before the dialog learns the save is over
        emit saveEnded({});
    } catch (const ECommitUnconfirmed& failure) {
        // The setting at index may or may not be stored.
        FLinkLost = true;
        emit saveEnded({TSaveOutcome::TKind::Unconfirmed, {index}, FailureMessage(failure)});
    } catch (const ibx::EIBError& failure) {
        // Stopped before a call, or the server's cancel of a statement it was executing.
        if (failure.interrupted() || (failure.cancelled() && FDatabase->interruptRequested())) {
            emit saveEnded({TSaveOutcome::TKind::Interrupted, {index}, {}});
        } else if (failure.connectionLost()) {
            FLinkLost = true;
            emit saveEnded({FWatchdog.aborted() ? TSaveOutcome::TKind::NotStopped : TSaveOutcome::TKind::LinkLost,
                            {index},
                            FailureMessage(failure)});
        } else {
            emit saveEnded({TSaveOutcome::TKind::Refused, {index}, FailureMessage(failure)});
        }
    } catch (const std::exception& failure) {
        emit saveEnded({TSaveOutcome::TKind::Refused, {index}, FailureMessage(failure)});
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
    // Released last and on both paths: the waiting thread reads failure once it has acquired done.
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
    // Tested first: failure and database are used only when the attempt was not given up.
    if (attach->state == TAttachAgain::GivenUp) {
        emit saveEnded({TSaveOutcome::TKind::NotReattachedInTime, {}, {}});
        return false;
    }
    if (attach->failure) {
        emit saveEnded({TSaveOutcome::TKind::NotAttached, {}, *attach->failure});
        return false;
    }
    // The new attachment moves into the existing object, because FWatchdog was constructed on it.
    FDatabase->adopt(*attach->database);
    return true;
}
