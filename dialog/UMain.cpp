#include "UMain.h"

#include "ControlBinding.h"
#include "ErrorReport.h"
#include "LeftWaiting.h"
#include "OutcomeReports.h"
#include "ProgramWindow.h"
#include "SaveWait.h"
#include "commandline/CommandLine.h"
#include "commandline/ProcessArguments.h"
#include "common/Exception.h"
#include "common/ParameterList.h"
#include "storage/DatabaseController.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>

TfrmMain::TfrmMain(TProcessArguments& arguments, QWidget* parent) : TfrmMain(arguments, QStringList(), parent) {}

TfrmMain::TfrmMain(TProcessArguments& arguments, const QStringList& clientLibrary, QWidget* parent)
    : TfrmMain(arguments, clientLibrary, TWaitTimings(), parent)
{
}

TfrmMain::TfrmMain(TProcessArguments& arguments, const QStringList& clientLibrary, const TWaitTimings& timings,
                   QWidget* parent)
    : QWidget(parent), FArguments(arguments), FClientLibrary(clientLibrary), FTimings(timings)
{
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

void TfrmMain::FormCreate()
{
    FParams = std::make_unique<TParameterList>();
    FDatabase = std::make_unique<TDatabaseController>(FClientLibrary, FSettings.stored(), FTimings.stalledAfter);
    setWindowTitle(ProgramTitle());
    std::optional<QString> failure;
    std::unique_ptr<TStartupWait> wait;
    try {
        ParseCommandLine();
        wait = std::make_unique<TStartupWait>(
            *FDatabase, DatabaseName(), FSettings,
            [this](TSettingIndex setting, const QString& text) { TakeSettingText(setting, text); }, FTimings);
        ConnectDatabase();
        LoadSettings();
    } catch (const std::exception& error) {
        failure = FailureMessage(error);
    }
    // Built while the server answers: the database thread has its requests already.
    CreateControls();
    WireControls();
    if (!failure)
        failure = wait->run();
    if (wait && wait->abandoned()) {
        FStartAbandoned = true;
        return;
    }
    if (!failure) {
        FReadyToSave = true;
        PageControlMain->setCurrentIndex(0);
        return;
    }
    ShowErrorReport(StartFailurePrefix(), *failure);
}

TStartOutcome TfrmMain::startOutcome() const
{
    if (FReadyToSave)
        return TStartOutcome::Ready;
    return FStartAbandoned ? TStartOutcome::Abandoned : TStartOutcome::Failed;
}

void TfrmMain::WireControls()
{
    connect(btnChiudi, &QPushButton::clicked, this, &TfrmMain::btnChiudiClick);
    connect(ButtonAnnullaChiudi, &QPushButton::clicked, this, &TfrmMain::ButtonAnnullaChiudiClick);
    CreateSaveWait();
}

void TfrmMain::CreateSaveWait()
{
    FSaveWait = std::make_unique<TSaveWait>(*FDatabase, FSettings, FBusyLine, FTimings);
    connect(FSaveWait.get(), &TSaveWait::saved, this, [this] {
        FSettingsSaved = true;
        close(); // the controls stay disabled
    });
    connect(FSaveWait.get(), &TSaveWait::failed, this, &TfrmMain::ReportSaveFailure);
}

bool TfrmMain::saving() const
{
    return FSaveWait && FSaveWait->waiting();
}

void TfrmMain::FormDestroy()
{
    // A failure here has no handler of the dialog's own: it gets the plain report
    // every unhandled failure gets, and the program still ends normally. FDatabase is
    // made before anything in FormCreate can fail, so it is always there.
    const TCloseOutcome closed = FDatabase->close();
    if (closed.kind != TCloseOutcome::TKind::Closed) {
        // Once every setting is committed, the end of the connection is only a warning.
        ShowReport(FSettingsSaved ? QMessageBox::Warning : QMessageBox::Critical, ProgramTitle(),
                   CloseReport(closed, FSettingsSaved, FTimings.stalledAfter));
    }
    // A client that cannot drop a connection gone silent left its detach waiting on
    // the network, or an attach again given up still waits there: the end of the
    // process drops the connection without waiting.
    if (FDatabase->closeLeftWaiting())
        EndLeftWaiting();
}

void TfrmMain::ParseCommandLine()
{
    *FParams = ReadProcessCommandLine(FArguments).params;
    RequireEveryParameter(*FParams);
    FCodiceUtente = UserCodeOf(*FParams);
}

// Posts the attach to the database thread; TStartupWait hears how it went. From here
// on the password is the connection's alone, which attaches with it again after a
// lost link.
void TfrmMain::ConnectDatabase()
{
    FDatabase->open(DatabaseName(), FParams->value(QStringLiteral("dbuser")),
                    FParams->takeSecret(QStringLiteral("dbpassword")));
}

QString TfrmMain::DatabaseName() const
{
    return FParams->value(QStringLiteral("dbserver")) + u':' + FParams->value(QStringLiteral("dbalias"));
}

// Posts the load to the database thread; TStartupWait hears how it went.
void TfrmMain::LoadSettings()
{
    FDatabase->load(); // each text comes back to TakeSettingText, in catalogue order
}

void TfrmMain::TakeSettingText(TSettingIndex setting, const QString& text)
{
    QWidget* control = FSettings[setting].control;
    SetControlValue(control, text);
    if (control == cmbModoSceltaStampante && cmbModoSceltaStampante->currentIndex() < 0)
        cmbModoSceltaStampante->setCurrentIndex(0); // "driver" for an empty or unknown mode
}

void TfrmMain::btnChiudiClick()
{
    if (!readyToSave() || saving())
        return;
    // The texts are taken now, in catalogue order; a control that gives none ends the
    // list, and is reported once the settings before it are written.
    QStringList texts;
    std::optional<QString> unreadTextFailure;
    try {
        for (const TSetting& setting : FSettings)
            texts << GetControlValue(setting.control);
    } catch (const std::exception& failure) {
        unreadTextFailure = FailureMessage(failure);
    }
    FFocusBeforeSave = focusWidget();
    SetControlsEnabled(false);
    FSaveWait->begin(std::move(unreadTextFailure));
    FDatabase->save(texts);
}

void TfrmMain::ReportSaveFailure(const QString& message)
{
    ShowErrorReport(SaveFailurePrefix(), message);
    SetControlsEnabled(true);
    // Disabling the controls took the focus away; the dialog is as it was before.
    if (FFocusBeforeSave)
        FFocusBeforeSave->setFocus();
}

void TfrmMain::SetControlsEnabled(bool enabled)
{
    PageControlMain->setEnabled(enabled);
    btnChiudi->setEnabled(enabled);
    ButtonAnnullaChiudi->setEnabled(enabled);
}

void TfrmMain::ButtonAnnullaChiudiClick()
{
    close();
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    // Esc saves and closes from any control, as "Memorizza Chiudi" does; while a save
    // runs it interrupts it once the busy line shows, and does nothing before. With a
    // modifier held it does nothing, and held down it acts once: the presses the
    // keyboard repeats neither start a save nor interrupt the one the first started.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Escape && held == Qt::NoModifier) {
        if (event->isAutoRepeat())
            return;
        if (!saving())
            btnChiudi->click();
        else
            FSaveWait->interrupt();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // A save cannot be left half-way by closing the window; "Interrompi" ends it.
    if (saving())
        event->ignore();
    else
        QWidget::closeEvent(event);
}
