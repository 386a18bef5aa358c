#pragma once

#include "CloseOutcome.h"
#include "SaveOutcome.h"
#include "SettingIndex.h"
#include "StoredSetting.h"

#include <QObject>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>

class TDatabaseJob;
class TStallWatchdog;
struct TDetachRequest;

// The window's side of the dialog's one attachment: it starts the database thread
// with the job that owns the attachment (TDatabaseJob), sends it the requests and
// passes its replies on. Requests are queued and run in the order given; their outcome
// comes back as signals, which reach the window's thread queued: the start (open and
// load) and the save each answer on signals of their own, so a listener hears one
// request. Lives on the window's thread, and is called from it only.
class TDatabaseController : public QObject {
    Q_OBJECT

public:
    // `settings`: those the load reads and the save writes, in that order.
    // `stalledAfter`: how long a client call may stay outstanding once it is waited on
    // (TWaitTimings::stalledAfter).
    TDatabaseController(const QStringList& clientLibrary, const TStoredSettings& settings,
                        std::chrono::milliseconds stalledAfter);
    // Waits for the request in progress, frees the attachment on its own thread
    // (detaching without a report), then ends the thread; after a close that left the
    // detach waiting, leaves that thread to the end of the process.
    ~TDatabaseController() override;

    TDatabaseController(const TDatabaseController&) = delete;
    TDatabaseController& operator=(const TDatabaseController&) = delete;

    // Attaches to "server:alias" as the user: opened() or startFailed().
    void open(const QString& databaseName, const QString& user, const QString& password);
    // Reads the settings in their order: settingRead() with each one (the next one is
    // being read meanwhile), then loaded(); startFailed() at the first failure.
    // Nothing when not attached.
    void load();
    // Writes the texts as TDatabaseJob::save does: writing() for each setting, then
    // saveEnded(). Once interrupted, an attach
    // again that has not returned within stalledAfter is given up.
    void save(const QStringList& texts);
    // Detaches when attached and waits for it, for as long as the stall watchdog allows
    // from now, and says how it went. With a client that cannot drop the connection, a
    // detach the server did not confirm in time is left waiting (closeLeftWaiting).
    TCloseOutcome close();
    // The last close gave up on a detach that the client could not stop, or an attach
    // again given up is still waiting: a thread is still in the client library, so only
    // the end of the process ends it (and the connection).
    bool closeLeftWaiting() const;

    // Stops the save in progress at its next step: before the next setting, or
    // between the statements of one, rolling that setting back. A statement that the
    // server is executing (waiting at a locked row) is cancelled there. The save ends
    // as interrupted, naming the setting it did not write; after
    // stalledAfter without an answer, the connection is dropped.
    void interrupt();

signals:
    // The start's replies.
    void opened();
    void settingRead(TSettingIndex setting, const QString& text);
    void loaded();
    void startFailed(const QString& message);

    // The save's replies, as TDatabaseJob gives them.
    void reattaching();
    void writing(TSettingIndex setting);
    void saveEnded(const TSaveOutcome& outcome);

    // The requests, to the job.
    void openRequested(const QString& databaseName, const QString& user, const QString& password);
    void loadRequested();
    void saveRequested(const QStringList& texts);
    void detachRequested(const std::shared_ptr<TDetachRequest>& request);
    void endRequested();

private:
    void abortWhenStalled();
    void stopWatching();

    std::unique_ptr<QThread> FThread;
    std::unique_ptr<TDatabaseJob> FJob;
    TStallWatchdog& FWatchdog;
    std::chrono::steady_clock::time_point FInterruptedAt;
    QTimer FAbortDelay; // after interrupt(), until a call outstanding since then counts as stalled
    bool FCloseLeftWaiting = false;
};
