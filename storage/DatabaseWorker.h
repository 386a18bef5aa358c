#pragma once

#include "SettingsTable.h"
#include "WaitTimings.h"

#include "ibx/TIBDatabase.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

// The dialog's one attachment, owned by a thread of its own: every call into the
// client library runs there, so the window keeps painting and answering whatever the
// network does. Requests are queued and run in the order given; their outcome comes
// back as signals, which reach the window's thread queued: the start (open and load)
// and the save each answer on signals of their own, so a listener hears one request. Only interrupt and
// abortWhenStalled are called from the window's thread while a request runs.
class TDatabaseWorker : public QObject {
    Q_OBJECT

public:
    // `stalledAfter`: how long a client call may stay outstanding once it is waited on
    // (TWaitTimings::stalledAfter).
    TDatabaseWorker(const QStringList& clientLibrary, std::chrono::milliseconds stalledAfter);
    // Waits for the request in progress, frees the attachment on its own thread
    // (detaching without a report), then ends the thread.
    ~TDatabaseWorker() override;

    TDatabaseWorker(const TDatabaseWorker&) = delete;
    TDatabaseWorker& operator=(const TDatabaseWorker&) = delete;

    // Attaches to "server:alias" as the user: opened() or startFailed().
    void open(const QString& databaseName, const QString& user, const QString& password);
    // Reads the named settings in the order given: settingRead() with each one's
    // position (the next one is being read meanwhile), then loaded(); startFailed() at
    // the first failure. Nothing when not attached.
    void load(const QStringList& names);
    // Writes texts[i] to the setting names[i], for the first texts.size() names, each
    // in its own transaction: writing() for each, then saved(); saveFailed() at the
    // first failure, the settings before it staying written; unconfirmed() when the link
    // broke as a setting's commit ran. A refused text names its setting by labels[i].
    // A text the load read and that is unchanged is written back as the bytes read,
    // unless another program has written that setting since the load: then what it
    // stored is kept (TSettingsWriter::WriteBack).
    // After a save that lost the link, the next one first attaches again, once, with
    // the same parameters (reattaching()), and then writes every setting from the first;
    // once interrupted, an attach that has not returned within stalledAfter is given up.
    void save(const QStringList& names, const QList<TSettingLabel>& labels, const QStringList& texts);
    // Detaches when attached and waits for it, for as long as abortWhenStalled allows
    // from now; the failure's message, the program's own when the server did not
    // answer in time, or nullopt when it detached. With a client that cannot drop the
    // connection, the detach is left waiting then (closeLeftWaiting).
    std::optional<QString> close();
    // The last close gave up on a detach that the client could not stop, or an attach
    // again given up is still waiting: a thread is still in the client library, so only
    // the end of the process ends it (and the connection).
    bool closeLeftWaiting() const { return FCloseLeftWaiting || *FAttachesRunning > 0; }

    // Stops the save in progress at its next step: before the next setting, or
    // between the statements of one, rolling that setting back. A statement that the
    // server is executing (waiting at a locked row) is cancelled there. The save ends
    // with interrupted(), naming the setting it did not write.
    void interrupt();
    // A link that no longer answers: once one client call has been outstanding for
    // stalledAfter, counted from its start or from `since` if that is later, the
    // connection is dropped and that call fails with the client's message. Returns how
    // long until the call in progress reaches that (stalledAfter when none runs), or
    // zero once the connection has been dropped, or once it is due and the client
    // cannot drop it (TIBDatabase::canCancel): that call then waits for the network.
    std::chrono::milliseconds abortWhenStalled(std::chrono::steady_clock::time_point since);

    // Why a save ended at a setting before its end.
    enum class TSaveFailure {
        Refused,     // the server or the program refused that setting's write; the connection is kept
        LinkLost,    // the link to the server broke there: the next save attaches again
        NotStopped,  // after interrupt() the server went on waiting there, until abortWhenStalled
                     // dropped the connection: the next save attaches again
        NotAttached, // the save's attach again was refused: nothing was written
    };
    Q_ENUM(TSaveFailure)

signals:
    // The start's replies.
    void opened();
    void settingRead(int index, const QString& text);
    void loaded();
    void startFailed(const QString& message);

    // The save's replies.
    void reattaching();
    void writing(int index);
    void saved();
    void interrupted(int index);
    // The setting `index` may or may not be stored; those before it are. With the
    // client's message.
    void unconfirmed(int index, const QString& message);
    // The setting `index` is not stored, those before it are, those after it were not
    // tried. With the client's message.
    void saveFailed(int index, TSaveFailure why, const QString& message);

private:
    void runOpen(const QString& databaseName, const QString& user, const QString& password);
    void runLoad(const QStringList& names);
    void runSave(const QStringList& names, const QList<TSettingLabel>& labels, const QStringList& texts);
    bool attachAgain();

    template <typename Request>
    void post(Request request);

    const std::chrono::milliseconds FStalledAfter;
    QThread FThread;
    QObject FContext; // lives in FThread: what is posted to it runs there
    std::unique_ptr<ibx::TIBDatabase> FDatabase;
    std::map<QString, TStoredText> FLoaded; // by setting name; the database thread's own
    bool FLinkLost = false;                 // the database thread's own
    std::atomic<bool> FInterrupted = false; // set by the window's thread, read by the save
    std::atomic<bool> FAborted = false;     // set by the window's thread, read by the save
    struct TAttachAgain;
    std::mutex FAttachMutex;               // guards FAttach, which both threads read
    std::shared_ptr<TAttachAgain> FAttach; // while the save attaches again
    // Threads of attaches again still in the client library, given up or not.
    const std::shared_ptr<std::atomic<int>> FAttachesRunning = std::make_shared<std::atomic<int>>(0);
    bool FCloseLeftWaiting = false; // the window's thread's own
};
