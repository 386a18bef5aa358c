#include "UMain.h"

#include "CommandLine.h"
#include "ControlBinding.h"
#include "ErrorReport.h"
#include "Exception.h"
#include "ParameterList.h"
#include "ProcessArguments.h"
#include "SettingsTable.h"

#include "ibx/TIBDatabase.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

TfrmMain::TfrmMain(TProcessArguments& arguments, const QString& clientLibrary, QWidget* parent)
    : QWidget(parent), FArguments(arguments), FClientLibrary(clientLibrary)
{
    CreateControls();
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    FormDestroy();
}

void TfrmMain::FormCreate()
{
    FParams = std::make_unique<TParameterList>();
    FDatabase = std::make_unique<ibx::TIBDatabase>(FClientLibrary);
    FReadyToSave = false;
    setWindowTitle(QStringLiteral("Corvella"));
    try {
        ParseCommandLine();
        ConnectDatabase();
        LoadSettings();
        FReadyToSave = true;
        PageControlMain->setCurrentIndex(0);
    } catch (const std::exception& failure) {
        FReadyToSave = false;
        ShowErrorReport(QStringLiteral("Impossibile inizializzare Corvella:"), FailureMessage(failure));
    }
}

void TfrmMain::FormDestroy()
{
    // A failure here has no handler of the dialog's own: it gets the plain report
    // every unhandled failure gets, and the program still ends normally.
    try {
        if (FDatabase && FDatabase->connected())
            FDatabase->close();
    } catch (const std::exception& failure) {
        QMessageBox::critical(nullptr, QStringLiteral("Corvella"), FailureMessage(failure));
    }
}

void TfrmMain::ParseCommandLine()
{
    *FParams = ReadProcessCommandLine(FArguments).params;
    RequireEveryParameter(*FParams);
    FCodiceUtente = UserCodeOf(*FParams);
}

void TfrmMain::ConnectDatabase()
{
    FDatabase->setDatabaseName(FParams->value(QStringLiteral("dbserver")) + u':' +
                               FParams->value(QStringLiteral("dbalias")));
    QStringList& params = FDatabase->params();
    params.clear();
    params << QStringLiteral("user_name=") + FParams->value(QStringLiteral("dbuser"));
    params << QStringLiteral("password=") + FParams->value(QStringLiteral("dbpassword"));
    FDatabase->open();
}

void TfrmMain::LoadSettings()
{
    TSettingsReader reader(*FDatabase);
    for (std::size_t index = 0; index < SettingsCatalogue.size(); ++index) {
        LoadControl(reader, FSettingControls[index], QLatin1String(SettingsCatalogue[index].settingName));
        if (FSettingControls[index] == cmbModoSceltaStampante && cmbModoSceltaStampante->currentIndex() < 0)
            cmbModoSceltaStampante->setCurrentIndex(0); // "driver" for an empty or unknown mode
    }
}

void TfrmMain::btnChiudiClick()
{
    if (!FReadyToSave)
        return;
    try {
        {
            TSettingsWriter writer(*FDatabase);
            for (std::size_t index = 0; index < SettingsCatalogue.size(); ++index)
                SaveControl(writer, FSettingControls[index], QLatin1String(SettingsCatalogue[index].settingName));
        } // the statements are freed before the dialog closes
        close();
    } catch (const std::exception& failure) {
        ShowErrorReport(QStringLiteral("Errore durante il salvataggio automatico:"), FailureMessage(failure));
    }
}

void TfrmMain::ButtonAnnullaChiudiClick()
{
    close();
}

void TfrmMain::keyPressEvent(QKeyEvent* event)
{
    // Esc saves and closes from any control, as "Memorizza Chiudi" does; with a
    // modifier held it does nothing.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Escape && held == Qt::NoModifier) {
        btnChiudi->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
