#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "storage/WaitTimings.h"

#include <chrono>
#include <optional>

class QPushButton;
class QWidget;
class TDatabaseWorker;
class TWaitIndicator;

// The operator's side of a save, while the database thread writes: quiet at first;
// from showBusyLineAfter on (TWaitTimings), the busy line in the bottom panel says which setting is
// being written, with "Interrompi"; once asked to stop, a link that no longer answers
// is dropped after stalledAfter. It hears only the save's replies
// and tells the dialog one outcome: saved(), or failed() with the message to report.
class TSaveWait : public QObject {
    Q_OBJECT

public:
    // `captions`: the settings as the operator knows them, in the order they are
    // written. The busy line is built, hidden, in the left part of `panel`.
    TSaveWait(TDatabaseWorker& database, const QStringList& captions, QWidget& panel, const TWaitTimings& timings);
    ~TSaveWait() override;

    // A save was just asked of the database. `failureOnceWritten`: why the texts after
    // the last one given could not be taken, reported once those given are written.
    void begin(std::optional<QString> failureOnceWritten);
    // True from begin() until the outcome has been told and, for a failure, reported.
    bool waiting() const { return FStep != TStep::None; }
    // "Interrompi", as Esc gives it too: only while the busy line shows.
    void interrupt();

signals:
    // The busy line is gone when these are emitted; waiting() is false during saved()
    // and still true during failed(), while the dialog reports it.
    void saved();
    void failed(const QString& message);

private:
    void createBusyLine(QWidget& panel);
    void showBusyLine();
    void endBusyLine();
    void showReattaching();
    void showWriting(int index);
    void abortWhenStalled();
    void writeEnded();
    void end(const QString& failure);

    // Where the save stands: quiet at first, then the busy line with "Interrompi",
    // then asked to stop.
    enum class TStep { None, Quiet, BusyLineShown, Interrupting };

    TDatabaseWorker& FDatabase;
    const QStringList FCaptions;
    const TWaitTimings FTimings;
    QWidget* PanelSalvataggio = nullptr;
    TWaitIndicator* waitSalvataggio = nullptr; // its text, bar and seconds
    QPushButton* btnInterrompi = nullptr;
    TStep FStep = TStep::None;
    std::optional<QString> FFailureOnceWritten;
    int FSettingsReached = 0; // how many the save has begun to write
    QTimer FBusyLineDelay;
    std::chrono::steady_clock::time_point FInterruptedAt; // "Interrompi", while interrupting
    QTimer FAbortDelay; // until a client call outstanding since then counts as stalled
};
