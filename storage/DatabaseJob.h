#pragma once

#include "SaveOutcome.h"
#include "SettingIndex.h"
#include "SettingsTable.h"
#include "StallWatchdog.h"
#include "StoredSetting.h"

#include "ibx/TIBDatabase.h"

#include <QList>
#include <QObject>
#include <QSemaphore>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// A detach asked for by a thread that waits for it, for a bounded time: shared, since
// the request may outlive the waiting (TDatabaseController::closeLeftWaiting).
struct TDetachRequest {
    std::optional<QString> failure;
    QSemaphore done;
};

// The dialog's one attachment and the work done on it, on the database thread, where
// it lives (moveToThread): every call into the client library runs there, so the
// window keeps painting and answering whatever the network does. Its slots are the
// requests, run in the order given; its signals the outcomes.
class TDatabaseJob : public QObject {
    Q_OBJECT

public:
    // `settings`: those the load reads and the save writes, in that order.
    // `stalledAfter`: the stall watchdog's limit (TWaitTimings::stalledAfter).
    TDatabaseJob(const QStringList& clientLibrary, const TStoredSettings& settings,
                 std::chrono::milliseconds stalledAfter);
    ~TDatabaseJob() override;

    TDatabaseJob(const TDatabaseJob&) = delete;
    TDatabaseJob& operator=(const TDatabaseJob&) = delete;

    // What stops this job's work from another thread.
    TStallWatchdog& watchdog() { return FWatchdog; }

public slots:
    // Attaches to "server:alias" as the user: opened() or startFailed().
    void open(const QString& databaseName, const QString& user, const QString& password);
    // Reads the settings in their order: settingRead() with each one, then loaded();
    // startFailed() at the first failure. Nothing when not attached.
    void load();
    // Writes texts[i] to the setting at i, for the first texts.size() settings, each
    // in its own transaction: writing() for each, then saveEnded(), with the first
    // failure where there is one, the settings before it staying written. A refused
    // text names its setting by its label.
    // A text the load read and that is unchanged is written back as the bytes read,
    // unless another program has written that setting since the load: then what it
    // stored is kept (TSettingsWriter::WriteBack).
    // After a save that lost the link, the next one first attaches again, once, with
    // the same parameters (reattaching()), and then writes every setting from the first.
    void save(const QStringList& texts);
    // Detaches when attached, and tells the request how it went.
    void detach(const std::shared_ptr<TDetachRequest>& request);
    // Frees the attachment, detaching without a report: the job's last request.
    void end();

signals:
    // The start's replies.
    void opened();
    void settingRead(TSettingIndex setting, const QString& text);
    void loaded();
    void startFailed(const QString& message);

    // The save's replies.
    void reattaching();
    void writing(TSettingIndex setting);
    void saveEnded(const TSaveOutcome& outcome);

private:
    // A setting and, once the load has read it, how it stood then.
    struct TJobSetting {
        TStoredSetting setting;
        std::optional<TStoredText> loaded;
    };

    bool attachAgain();

    std::unique_ptr<ibx::TIBDatabase> FDatabase;
    TStallWatchdog FWatchdog;
    std::vector<TJobSetting> FSettings;
    bool FLinkLost = false;
};
