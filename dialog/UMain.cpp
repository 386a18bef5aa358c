#include "UMain.h"

#include "ControlBinding.h"
#include "ErrorReport.h"
#include "StartupWait.h"
#include "WaitIndicator.h"
#include "commandline/CommandLine.h"
#include "commandline/ProcessArguments.h"
#include "common/Exception.h"
#include "common/ParameterList.h"
#include "ibx/ClientLibrary.h"
#include "storage/DatabaseWorker.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

// How long a save may keep the operator waiting before the window says so.
constexpr auto ShowWaitingAfter = 500ms;

// The setting as the operator knows it: its label's caption without the colon, in
// double quotes.
QString SettingCaption(std::size_t index)
{
    QString caption = QString::fromUtf8(SettingsCatalogue[index].caption);
    if (caption.endsWith(u':'))
        caption.chop(1);
    return u'"' + caption + u'"';
}

QStringList SettingNames()
{
    QStringList names;
    for (const TSettingRow& setting : SettingsCatalogue)
        names << QLatin1String(setting.settingName);
    return names;
}

QStringList SettingCaptions()
{
    QStringList captions;
    for (std::size_t index = 0; index < SettingsCatalogue.size(); ++index)
        captions << SettingCaption(index);
    return captions;
}

// How a refused text names its setting: by caption, and without its characters when
// its edit box masks them.
template <typename Controls>
QList<TSettingLabel> SettingLabels(const Controls& controls)
{
    QList<TSettingLabel> labels;
    for (std::size_t index = 0; index < controls.size(); ++index) {
        const auto* edit = qobject_cast<const QLineEdit*>(controls[index]);
        labels << TSettingLabel{SettingCaption(index), edit && edit->echoMode() != QLineEdit::Normal};
    }
    return labels;
}

} // namespace

TfrmMain::TfrmMain(TProcessArguments& arguments, QWidget* parent)
    : TfrmMain(arguments, ibx::ClientLibrary::defaultFileNames(), parent)
{
}

TfrmMain::TfrmMain(TProcessArguments& arguments, const QStringList& clientLibrary, QWidget* parent)
    : QWidget(parent), FArguments(arguments), FClientLibrary(clientLibrary)
{
    FBusyLineDelay.setSingleShot(true);
    FBusyLineDelay.setInterval(ShowWaitingAfter);
    FAbortDelay.setSingleShot(true);
    connect(&FBusyLineDelay, &QTimer::timeout, this, &TfrmMain::ShowBusyLine);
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
    FReadyToSave = false;
    setWindowTitle(QStringLiteral("Corvella"));
    std::optional<QString> failure;
    std::unique_ptr<TStartupWait> wait;
    try {
        ParseCommandLine();
        wait = std::make_unique<TStartupWait>(*FDatabase, DatabaseName(), SettingCaptions(),
                                              [this](int index, const QString& text) { TakeSettingText(index, text); });
        ConnectDatabase();
        LoadSettings();
    } catch (const std::exception& error) {
        failure = FailureMessage(error);
    }
    // Built while the server answers: the database thread has its requests already.
    CreateControls();
    if (!failure)
        failure = wait->run();
    FStartAbandoned = wait && wait->abandoned();
    wait.reset(); // from here the database's signals are the save's
    connect(FDatabase.get(), &TDatabaseWorker::writing, this, &TfrmMain::ShowWriting);
    connect(FDatabase.get(), &TDatabaseWorker::saved, this, &TfrmMain::Saved);
    connect(FDatabase.get(), &TDatabaseWorker::interrupted, this, &TfrmMain::SaveInterrupted);
    connect(FDatabase.get(), &TDatabaseWorker::unconfirmed, this, &TfrmMain::SaveUnconfirmed);
    connect(FDatabase.get(), &TDatabaseWorker::failed, this, &TfrmMain::ReportSaveFailure);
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
    // A client that cannot drop a connection gone silent left its detach waiting on
    // the network: the end of the process drops the connection without waiting.
    if (FDatabase->closeLeftWaiting())
        std::_Exit(EXIT_SUCCESS);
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
    FDatabase->load(SettingNames()); // each text comes back to TakeSettingText, in catalogue order
}

void TfrmMain::TakeSettingText(int index, const QString& text)
{
    QWidget* control = FSettingControls[std::size_t(index)];
    SetControlValue(control, text);
    if (control == cmbModoSceltaStampante && cmbModoSceltaStampante->currentIndex() < 0)
        cmbModoSceltaStampante->setCurrentIndex(0); // "driver" for an empty or unknown mode
}

void TfrmMain::btnChiudiClick()
{
    if (!FReadyToSave || saving())
        return;
    // The texts are taken now, in catalogue order; a control that gives none ends the
    // list, and is reported once the settings before it are written.
    QStringList texts;
    FUnreadTextFailure.reset();
    try {
        for (QWidget* control : FSettingControls)
            texts << GetControlValue(control);
    } catch (const std::exception& failure) {
        FUnreadTextFailure = FailureMessage(failure);
    }
    FFocusBeforeSave = focusWidget();
    SetBusy(true);
    FDatabase->save(SettingNames(), SettingLabels(FSettingControls), texts);
}

void TfrmMain::Saved()
{
    if (!saving())
        return;
    if (FUnreadTextFailure) {
        ReportSaveFailure(*FUnreadTextFailure);
        return;
    }
    FSaveStep = TSaveStep::None;
    EndBusyLine();
    close(); // the controls stay disabled: nothing can start another save
}

void TfrmMain::SaveInterrupted(int index)
{
    if (!saving())
        return;
    const QString before = index == 0 ? QStringLiteral("nessuna impostazione è stata salvata.")
                                      : QStringLiteral("le impostazioni precedenti sono state salvate.");
    ReportSaveFailure(
        QStringLiteral("Salvataggio interrotto prima di %1: %2").arg(SettingCaption(std::size_t(index)), before));
}

void TfrmMain::SaveUnconfirmed(int index, const QString& message)
{
    if (!saving())
        return;
    const QString before = index == 0 ? QStringLiteral("nessun'altra impostazione è stata salvata.")
                                      : QStringLiteral("le impostazioni precedenti sono state salvate.");
    ReportSaveFailure(QStringLiteral("Esito del salvataggio di %1 sconosciuto: la connessione si è interrotta mentre "
                                     "il server lo confermava, l'impostazione può essere stata salvata o no; %2\r\n%3")
                          .arg(SettingCaption(std::size_t(index)), before, message));
}

void TfrmMain::ReportSaveFailure(const QString& message)
{
    if (!saving())
        return;
    EndBusyLine();
    ShowErrorReport(QStringLiteral("Errore durante il salvataggio automatico:"), message);
    SetBusy(false);
    // Disabling the controls took the focus away; the dialog is as it was before.
    if (FFocusBeforeSave)
        FFocusBeforeSave->setFocus();
}

void TfrmMain::SetBusy(bool busy)
{
    FSaveStep = busy ? TSaveStep::Quiet : TSaveStep::None;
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

void TfrmMain::ShowBusyLine()
{
    FSaveStep = TSaveStep::BusyLineShown;
    PanelSalvataggio->show();
    btnInterrompi->setEnabled(true);
    btnInterrompi->setFocus();
}

void TfrmMain::EndBusyLine()
{
    FBusyLineDelay.stop();
    FAbortDelay.stop();
    PanelSalvataggio->hide();
    unsetCursor();
}

void TfrmMain::ShowWriting(int index)
{
    if (saving())
        waitSalvataggio->setText(QStringLiteral("Salvataggio di %1 in corso…").arg(SettingCaption(std::size_t(index))));
}

void TfrmMain::btnInterrompiClick()
{
    if (FSaveStep != TSaveStep::BusyLineShown)
        return;
    FSaveStep = TSaveStep::Interrupting;
    btnInterrompi->setEnabled(false);
    FInterruptedAt = std::chrono::steady_clock::now();
    FDatabase->interrupt();
    AbortSave();
}

// After "Interrompi" the save normally stops at its next step; only a client call that
// stays outstanding for seconds means a link that no longer answers.
void TfrmMain::AbortSave()
{
    if (FSaveStep != TSaveStep::Interrupting)
        return;
    const std::chrono::milliseconds left = FDatabase->abortWhenStalled(FInterruptedAt);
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
    // modifier held it does nothing, and held down it acts once: the presses the
    // keyboard repeats neither start a save nor interrupt the one the first started.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Escape && held == Qt::NoModifier) {
        if (event->isAutoRepeat())
            return;
        if (!saving())
            btnChiudi->click();
        else if (FSaveStep == TSaveStep::BusyLineShown)
            btnInterrompiClick();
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
