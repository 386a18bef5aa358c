#include "UMain.h"

#include "CommandLine.h"
#include "ControlBinding.h"
#include "DatabaseWorker.h"
#include "ErrorReport.h"
#include "Exception.h"
#include "ParameterList.h"
#include "ProcessArguments.h"
#include "StartupProgress.h"
#include "WaitIndicator.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// How long the database may keep the operator waiting before the window says so.
constexpr auto ShowWaitingAfter = 500ms;

// The setting as the operator knows it: its label's caption without the colon.
QString SettingCaption(int index)
{
    QString caption = QString::fromUtf8(SettingsCatalogue[std::size_t(index)].caption);
    if (caption.endsWith(u':'))
        caption.chop(1);
    return u'"' + caption + u'"';
}

} // namespace

TfrmMain::TfrmMain(TProcessArguments& arguments, const QStringList& clientLibrary, QWidget* parent)
    : QWidget(parent), FArguments(arguments), FClientLibrary(clientLibrary)
{
    FBusyLineDelay.setSingleShot(true);
    FBusyLineDelay.setInterval(ShowWaitingAfter);
    FAbortDelay.setSingleShot(true);
    connect(&FBusyLineDelay, &QTimer::timeout, this, [this] {
        PanelSalvataggio->show();
        btnInterrompi->setEnabled(true);
        btnInterrompi->setFocus();
    });
    connect(&FAbortDelay, &QTimer::timeout, this, &TfrmMain::AbortSave);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

void TfrmMain::FormCreate()
{
    FParams = std::make_unique<TParameterList>();
    FDatabase = std::make_unique<TDatabaseWorker>(FClientLibrary);
    connect(FDatabase.get(), &TDatabaseWorker::opened, this, [this] { ShowStartStep(0); });
    connect(FDatabase.get(), &TDatabaseWorker::settingRead, this, &TfrmMain::SettingRead);
    connect(FDatabase.get(), &TDatabaseWorker::loaded, this, [this] {
        if (FStartLoop)
            FStartLoop->quit();
    });
    connect(FDatabase.get(), &TDatabaseWorker::writing, this, &TfrmMain::ShowWriting);
    connect(FDatabase.get(), &TDatabaseWorker::saved, this, &TfrmMain::Saved);
    connect(FDatabase.get(), &TDatabaseWorker::interrupted, this, &TfrmMain::SaveInterrupted);
    connect(FDatabase.get(), &TDatabaseWorker::failed, this, &TfrmMain::DatabaseFailed);
    FReadyToSave = false;
    setWindowTitle(QStringLiteral("Corvella"));
    std::optional<QString> failure;
    try {
        ParseCommandLine();
        ConnectDatabase();
        LoadSettings();
    } catch (const std::exception& error) {
        failure = FailureMessage(error);
    }
    // Built while the server answers: the database thread has its requests already.
    CreateControls();
    if (!failure)
        failure = AwaitStart();
    if (FStartAbandoned)
        return;
    if (!failure) {
        FReadyToSave = true;
        PageControlMain->setCurrentIndex(0);
        return;
    }
    FReadyToSave = false;
    ShowErrorReport(QStringLiteral("Impossibile inizializzare Corvella:"), *failure);
}

void TfrmMain::FormDestroy()
{
    // A failure here has no handler of the dialog's own: it gets the plain report
    // every unhandled failure gets, and the program still ends normally.
    if (!FDatabase)
        return;
    const QString failure = FDatabase->close();
    if (!failure.isEmpty())
        QMessageBox::critical(nullptr, QStringLiteral("Corvella"), failure);
}

void TfrmMain::ParseCommandLine()
{
    *FParams = ReadProcessCommandLine(FArguments).params;
    RequireEveryParameter(*FParams);
    FCodiceUtente = UserCodeOf(*FParams);
}

void TfrmMain::ConnectDatabase()
{
    FDatabase->open(DatabaseName(), FParams->value(QStringLiteral("dbuser")),
                    FParams->value(QStringLiteral("dbpassword")));
}

QString TfrmMain::DatabaseName() const
{
    return FParams->value(QStringLiteral("dbserver")) + u':' + FParams->value(QStringLiteral("dbalias"));
}

void TfrmMain::LoadSettings()
{
    FDatabase->load(); // each text comes back to SettingRead, in catalogue order
}

std::optional<QString> TfrmMain::AwaitStart()
{
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    // Built only once the start has kept the operator waiting: a normal start pays
    // nothing for it.
    std::unique_ptr<TStartupProgress> progress;
    QTimer progressDelay;
    progressDelay.setSingleShot(true);
    connect(&progressDelay, &QTimer::timeout, this, [this, &loop, &progress, &waited] {
        progress = std::make_unique<TStartupProgress>(DatabaseName(), waited);
        if (!FStartStep.isEmpty())
            progress->showReading(FStartStep);
        connect(progress.get(), &QDialog::rejected, &loop, [this, &loop] {
            FStartAbandoned = true;
            loop.quit();
        });
        FStartupProgress = progress.get();
        progress->appear();
    });
    progressDelay.start(ShowWaitingAfter);
    FStartLoop = &loop;
    loop.exec();
    FStartLoop = nullptr;
    FStartupProgress = nullptr;
    return FStartFailure;
}

void TfrmMain::ShowStartStep(int reading)
{
    if (!FStartLoop || reading >= int(SettingsCatalogue.size()))
        return;
    FStartStep = SettingCaption(reading);
    if (FStartupProgress)
        FStartupProgress->showReading(FStartStep);
}

void TfrmMain::SettingRead(int index, const QString& text)
{
    if (!FStartLoop)
        return; // the start has ended already
    ShowStartStep(index + 1);
    try {
        QWidget* control = FSettingControls[std::size_t(index)];
        SetControlValue(control, text);
        if (control == cmbModoSceltaStampante && cmbModoSceltaStampante->currentIndex() < 0)
            cmbModoSceltaStampante->setCurrentIndex(0); // "driver" for an empty or unknown mode
    } catch (const std::exception& failure) {
        FStartFailure = FailureMessage(failure);
        FStartLoop->quit();
    }
}

void TfrmMain::DatabaseFailed(const QString& message)
{
    if (FStartLoop) {
        FStartFailure = message;
        FStartLoop->quit();
    } else if (FSaving) {
        ReportSaveFailure(message);
    }
}

void TfrmMain::btnChiudiClick()
{
    if (!FReadyToSave || FSaving)
        return;
    // The texts are taken now, in catalogue order; a control that gives none ends the
    // list, and is reported once the settings before it are written.
    QStringList texts;
    FUnreadControl.reset();
    try {
        for (QWidget* control : FSettingControls)
            texts << GetControlValue(control);
    } catch (const std::exception& failure) {
        FUnreadControl = FailureMessage(failure);
    }
    FFocusBeforeSave = focusWidget();
    SetBusy(true);
    FDatabase->save(texts);
}

void TfrmMain::Saved()
{
    if (!FSaving)
        return;
    if (FUnreadControl) {
        ReportSaveFailure(*FUnreadControl);
        return;
    }
    FSaving = false;
    EndBusyLine();
    close(); // the controls stay disabled: nothing can start another save
}

void TfrmMain::SaveInterrupted(int index)
{
    if (!FSaving)
        return;
    const QString before = index == 0 ? QStringLiteral("nessuna impostazione è stata salvata.")
                                      : QStringLiteral("le impostazioni precedenti sono state salvate.");
    ReportSaveFailure(QStringLiteral("Salvataggio interrotto prima di %1: %2").arg(SettingCaption(index), before));
}

void TfrmMain::ReportSaveFailure(const QString& message)
{
    EndBusyLine();
    ShowErrorReport(QStringLiteral("Errore durante il salvataggio automatico:"), message);
    SetBusy(false);
    // Disabling the controls took the focus away; the dialog is as it was before.
    if (FFocusBeforeSave)
        FFocusBeforeSave->setFocus();
}

void TfrmMain::SetBusy(bool busy)
{
    FSaving = busy;
    PageControlMain->setEnabled(!busy);
    btnChiudi->setEnabled(!busy);
    ButtonAnnullaChiudi->setEnabled(!busy);
    if (busy) {
        setCursor(Qt::WaitCursor);
        waitSalvataggio->begin({});
        FBusyLineDelay.start();
    } else {
        EndBusyLine();
    }
}

void TfrmMain::EndBusyLine()
{
    FBusyLineDelay.stop();
    FAbortDelay.stop();
    FInterruptedAt.reset();
    PanelSalvataggio->hide();
    unsetCursor();
}

void TfrmMain::ShowWriting(int index)
{
    if (FSaving)
        waitSalvataggio->setText(QStringLiteral("Salvataggio di %1 in corso…").arg(SettingCaption(index)));
}

void TfrmMain::btnInterrompiClick()
{
    if (!FSaving || FInterruptedAt)
        return;
    btnInterrompi->setEnabled(false);
    FInterruptedAt = std::chrono::steady_clock::now();
    FDatabase->interrupt();
    AbortSave();
}

// After "Interrompi" the save normally stops at its next step; only a client call that
// stays outstanding for seconds means a link that no longer answers.
void TfrmMain::AbortSave()
{
    if (!FSaving || !FInterruptedAt)
        return;
    const std::chrono::milliseconds left = FDatabase->abortWhenStalled(*FInterruptedAt);
    if (left > 0ms)
        FAbortDelay.start(left);
}

void TfrmMain::ButtonAnnullaChiudiClick()
{
    close();
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    // Esc saves and closes from any control, as "Memorizza Chiudi" does; while a save
    // runs it interrupts it once the busy line shows, and does nothing before. With a
    // modifier held it does nothing.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Escape && held == Qt::NoModifier) {
        if (!FSaving)
            btnChiudi->click();
        else if (PanelSalvataggio->isVisible())
            btnInterrompiClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A save cannot be left half-way by closing the window; "Interrompi" ends it.
    if (FSaving)
        event->ignore();
    else
        QWidget::closeEvent(event);
}
