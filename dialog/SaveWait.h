#pragma once

#include "BusyLine.h"

#include "storage/SettingIndex.h"
#include "storage/WaitTimings.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QPushButton;
class QWidget;
class TDatabaseController;
struct TSaveOutcome;
class TSettings;
class TWaitIndicator;

// The operator's side of a save, while the database thread writes: quiet at first;
// from showBusyLineAfter on (TWaitTimings), the busy line in the bottom panel says which setting is
// being written, with "Interrompi", which asks the database to stop. It hears only the save's replies
// and tells the dialog one outcome: saved(), or failed() with the message to report.
class TSaveWait : public QObject {
    Q_OBJECT

public:
    // `settings`: the dialog's, which outlive the wait. `busyLine`: as the layout built
    // it, hidden.
    TSaveWait(TDatabaseController& database, const TSettings& settings, const TBusyLine& busyLine,
              const TWaitTimings& timings);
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
    void showBusyLine();
    void endBusyLine();
    void showReattaching();
    void showWriting(TSettingIndex setting);
    void writeEnded(const TSaveOutcome& outcome);
    void end(const QString& failure);

    // Where the save stands: quiet at first, then the busy line with "Interrompi",
    // then asked to stop.
    enum class TStep { None, Quiet, BusyLineShown, Interrupting };

    TDatabaseController& FDatabase;
    const TSettings& FSettings;
    const TWaitTimings FTimings;
    QWidget* const PanelSalvataggio;
    TWaitIndicator* const waitSalvataggio; // its text, bar and seconds
    QPushButton* const btnInterrompi;
    TStep FStep = TStep::None;
    std::optional<QString> FFailureOnceWritten;
    TSettingIndex FNotReached; // the first setting the save has not begun to write
    QTimer FBusyLineDelay;
};
