#pragma once

#include "BusyLine.h"
#include "Settings.h"
#include "StartupWait.h"

#include "storage/WaitTimings.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QComboBox;
class QPushButton;
class QTabWidget;
class TDatabaseController;
class TParameterList;
class TProcessArguments;
class TSaveWait;

// The settings dialog, the program's only window. Creating it runs the start-up
// sequence (command line, connection, load, waited for by TStartupWait); on failure
// it reports and stays not ready, and the caller ends the program. Once ready, a
// save can run (waited for by TSaveWait); nothing else changes its state. The
// database work runs on a thread of its own (TDatabaseController): the window keeps
// painting, and a slow save can be interrupted. Destroying the dialog closes the
// connection; where the server does not confirm that in time and the client cannot
// drop the connection, it ends the process as the program has set (LeftWaiting.h).
class TfrmMain : public QWidget {
    Q_OBJECT

public:
    // The client library is the platform's own.
    explicit TfrmMain(TProcessArguments& arguments, QWidget* parent = nullptr);
    // The client library is the first of these file names that loads; none given,
    // the platform's own.
    TfrmMain(TProcessArguments& arguments, const QStringList& clientLibrary, QWidget* parent = nullptr);
    // Its waits keep to `timings` rather than the program's own.
    TfrmMain(TProcessArguments& arguments, const QStringList& clientLibrary, const TWaitTimings& timings,
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Abandoned: the operator gave up the start before it ended. Nothing was written
    // (the start only reads), but the attachment may still be waiting on the
    // network: the program ends without waiting for it.
    TStartOutcome startOutcome() const;
    bool readyToSave() const { return FReadyToSave; }
    bool startAbandoned() const { return FStartAbandoned; }
    // True from "Memorizza Chiudi" until its outcome has been shown.
    bool saving() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void ParseCommandLine();
    void ConnectDatabase();
    QString DatabaseName() const; // "server:alias", as the connection opens it
    void LoadSettings();
    void btnChiudiClick();
    void ButtonAnnullaChiudiClick();

    void TakeSettingText(TSettingIndex setting, const QString& text);
    void SetControlsEnabled(bool enabled);
    void ReportSaveFailure(const QString& message);

    // The layout (UMainLayout.cpp): the widgets, placed.
    void CreateControls();
    QWidget* CreateSettingRow(QWidget* tabSheet, const TSettingRow& setting);
    TBusyLine CreateBusyLine(QWidget& panel);
    void SetTabOrder();
    // What the dialog makes of them: the buttons' actions, the save's wait.
    void WireControls();
    void CreateSaveWait();

    TProcessArguments& FArguments;
    QStringList FClientLibrary;
    const TWaitTimings FTimings;

    QTabWidget* PageControlMain = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* ButtonAnnullaChiudi = nullptr;
    QPushButton* btnChiudi = nullptr;
    QComboBox* cmbModoSceltaStampante = nullptr;
    TBusyLine FBusyLine;
    TSettings FSettings; // the controls among them once the layout has built them

    std::unique_ptr<TParameterList> FParams;
    std::unique_ptr<TDatabaseController> FDatabase;
    bool FReadyToSave = false; // the start has completed: a save may run
    // The host's user code, kept as part of what the host said though nothing reads it:
    // the settings edited are the global ones.
    qint32 FCodiceUtente = 0;
    bool FStartAbandoned = false;         // the operator gave the start up before it ended
    std::unique_ptr<TSaveWait> FSaveWait; // built with the controls, its busy line among them
    bool FSettingsSaved = false;          // a save wrote all twelve; the dialog is closing
    QPointer<QWidget> FFocusBeforeSave;
};
