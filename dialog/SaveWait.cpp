#include "SaveWait.h"

#include "DialogButton.h"
#include "SaveReports.h"
#include "WaitIndicator.h"
#include "storage/DatabaseWorker.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>

using namespace std::chrono_literals;

TSaveWait::TSaveWait(TDatabaseWorker& database, const QStringList& captions, QWidget& panel,
                     const TWaitTimings& timings)
    : FDatabase(database), FCaptions(captions), FTimings(timings)
{
    createBusyLine(panel);
    FBusyLineDelay.setSingleShot(true);
    FBusyLineDelay.setInterval(timings.showBusyLineAfter);
    FAbortDelay.setSingleShot(true);
    connect(&FBusyLineDelay, &QTimer::timeout, this, &TSaveWait::showBusyLine);
    connect(&FAbortDelay, &QTimer::timeout, this, &TSaveWait::abortWhenStalled);
    connect(&database, &TDatabaseWorker::reattaching, this, &TSaveWait::showReattaching);
    connect(&database, &TDatabaseWorker::writing, this, &TSaveWait::showWriting);
    connect(&database, &TDatabaseWorker::saved, this, &TSaveWait::writeEnded);
    connect(&database, &TDatabaseWorker::interrupted, this,
            [this](int index) { end(InterruptedReport(FCaptions, index)); });
    connect(&database, &TDatabaseWorker::unconfirmed, this,
            [this](int index, const QString& message) { end(UnconfirmedReport(FCaptions, index, message)); });
    connect(&database, &TDatabaseWorker::saveFailed, this,
            [this](int index, TDatabaseWorker::TSaveFailure why, const QString& message) {
                end(FailedReport(FCaptions, index, why, message, FTimings.stalledAfter));
            });
}

TSaveWait::~TSaveWait() = default;

void TSaveWait::createBusyLine(QWidget& panel)
{
    // In the free left part of the bottom panel. Beside "Interrompi": the text in two
    // lines (every setting's text fits them, the seconds included), a slim moving bar
    // under it, the two centred on the panel. Its height is worked out rather than
    // asked of its layout, which would lay the line out now, on the way to a start
    // that may never save.
    const int panelHeight = panel.height();
    PanelSalvataggio = new QWidget(&panel);
    PanelSalvataggio->setObjectName(QStringLiteral("PanelSalvataggio"));
    PanelSalvataggio->setGeometry(8, 0, 316, panelHeight);
    constexpr int BarGap = 1;
    constexpr int BarHeight = 5;
    const int textHeight = 2 * panel.fontMetrics().lineSpacing();
    waitSalvataggio = new TWaitIndicator(QStringLiteral("Salvataggio"), FTimings.showSecondsFrom, PanelSalvataggio);
    waitSalvataggio->label()->setWordWrap(true);
    waitSalvataggio->label()->setFixedHeight(textHeight);
    waitSalvataggio->layout()->setSpacing(BarGap);
    waitSalvataggio->bar()->setFixedHeight(BarHeight);
    const int busyHeight = textHeight + BarGap + BarHeight;
    waitSalvataggio->setGeometry(0, (panelHeight - busyHeight) / 2, 220, busyHeight);
    btnInterrompi = CreateDialogButton(PanelSalvataggio, "btnInterrompi", QStringLiteral("Interrompi"), {226, 7},
                                       QSize(90, DialogButtonSize.height()));
    btnInterrompi->setCursor(Qt::ArrowCursor);
    connect(btnInterrompi, &QPushButton::clicked, this, &TSaveWait::interrupt);
    // Focused as the busy line shows: a screen reader says what the save is writing
    // with the button. The description follows the save as it moves on.
    connect(waitSalvataggio, &TWaitIndicator::textChanged, btnInterrompi, &QWidget::setAccessibleDescription);
    PanelSalvataggio->hide();
}

void TSaveWait::begin(std::optional<QString> failureOnceWritten)
{
    FStep = TStep::Quiet;
    FFailureOnceWritten = std::move(failureOnceWritten);
    FSettingsReached = 0;
    PanelSalvataggio->window()->setCursor(Qt::WaitCursor);
    waitSalvataggio->begin({});
    FBusyLineDelay.start();
}

void TSaveWait::showBusyLine()
{
    FStep = TStep::BusyLineShown;
    PanelSalvataggio->show();
    btnInterrompi->setEnabled(true);
    btnInterrompi->setFocus();
}

void TSaveWait::endBusyLine()
{
    FBusyLineDelay.stop();
    FAbortDelay.stop();
    PanelSalvataggio->hide();
    PanelSalvataggio->window()->unsetCursor();
}

void TSaveWait::showReattaching()
{
    waitSalvataggio->setText(QStringLiteral("Riconnessione al server in corso…"));
}

void TSaveWait::showWriting(int index)
{
    FSettingsReached = index + 1;
    waitSalvataggio->setText(QStringLiteral("Salvataggio di %1 in corso…").arg(FCaptions[index]));
}

void TSaveWait::interrupt()
{
    if (FStep != TStep::BusyLineShown)
        return;
    FStep = TStep::Interrupting;
    btnInterrompi->setEnabled(false);
    FInterruptedAt = std::chrono::steady_clock::now();
    FDatabase.interrupt();
    abortWhenStalled();
}

// After "Interrompi" the save normally stops at its next step; only a client call that
// stays outstanding for seconds means a link that no longer answers.
void TSaveWait::abortWhenStalled()
{
    if (FStep != TStep::Interrupting)
        return;
    const std::chrono::milliseconds left = FDatabase.abortWhenStalled(FInterruptedAt);
    if (left > 0ms)
        FAbortDelay.start(left);
}

void TSaveWait::writeEnded()
{
    if (FFailureOnceWritten) {
        // Every text given has been written: the first one not taken failed.
        end(FailedReport(FCaptions, FSettingsReached, TDatabaseWorker::TSaveFailure::Refused, *FFailureOnceWritten,
                         FTimings.stalledAfter));
        return;
    }
    FStep = TStep::None;
    endBusyLine();
    emit saved();
}

void TSaveWait::end(const QString& failure)
{
    endBusyLine();
    emit failed(failure);
    FStep = TStep::None;
}
