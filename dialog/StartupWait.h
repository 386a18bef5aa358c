#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include "storage/SettingIndex.h"
#include "storage/WaitTimings.h"

#include <functional>
#include <memory>
#include <optional>

class TDatabaseController;
class TSettings;
class TStartupProgress;

// How the start ended: the dialog is ready to save; or the start failed (and was
// reported); or the operator gave it up before it ended.
enum class TStartOutcome { Ready, Failed, Abandoned };

// The operator's side of the start, while the database thread attaches and loads:
// each text read goes to the dialog as it comes, and a start that keeps the operator
// waiting shows the progress window, with the setting being read and "Annulla".
class TStartupWait : public QObject {
    Q_OBJECT

public:
    // Takes a setting's text into the dialog; a failure it throws ends the start.
    using TTextTaker = std::function<void(TSettingIndex setting, const QString& text)>;

    // `settings`: the dialog's, which outlive the wait.
    TStartupWait(TDatabaseController& database, const QString& databaseName, const TSettings& settings,
                 TTextTaker takeText, const TWaitTimings& timings);
    ~TStartupWait() override;

    // Waits until the load ends, fails or is given up, and returns the failure's
    // message. It waits in a loop of its own because the dialog's creation runs the
    // start, and main decides by the dialog's startOutcome() once it exists.
    std::optional<QString> run();

    // The operator gave the start up before it ended.
    bool abandoned() const { return FAbandoned; }

private:
    void showReading(TSettingIndex setting);
    void takeText(TSettingIndex setting, const QString& text);
    void finish(std::optional<QString> failure);
    void showProgress();

    const QString FDatabaseName;
    const TSettings& FSettings;
    const TTextTaker FTakeText;
    const std::chrono::seconds FShowSecondsFrom;
    QEventLoop FLoop;
    QElapsedTimer FWaited; // since the wait began, for the seconds the progress window shows
    QTimer FProgressDelay;
    std::unique_ptr<TStartupProgress> FProgress; // built only once the start keeps the operator waiting
    QString FReading;                            // the caption of the setting being read
    bool FEnded = false;
    std::optional<QString> FFailure;
    bool FAbandoned = false;
};
