#pragma once

#include "SettingsCatalogue.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class QTabWidget;
class TDatabaseWorker;
class TParameterList;
class TProcessArguments;
class TWaitIndicator;

// The settings dialog, the program's only window. Creating it runs the start-up
// sequence (command line, connection, load, waited for by TStartupWait); on failure
// it reports and stays not ready, and the caller ends the program. Once ready, a
// save can run; nothing else changes its state. The database work runs on a thread
// of its own (TDatabaseWorker): the window keeps painting, and a slow save can be
// interrupted. Destroying the dialog closes the connection; where the server does not
// confirm that in time and the client cannot drop the connection, it ends the process.
class TfrmMain : public QWidget {
    Q_OBJECT

public:
    // The client library is the platform's own.
    explicit TfrmMain(TProcessArguments& arguments, QWidget* parent = nullptr);
    // The client library is the first of these file names that loads.
    TfrmMain(TProcessArguments& arguments, const QStringList& clientLibrary, QWidget* parent = nullptr);
    ~TfrmMain() override;

    bool readyToSave() const { return FReadyToSave; }
    // The operator gave up the start before it ended. Nothing was written (the start
    // only reads), but the attachment may still be waiting on the network: the
    // program ends without waiting for it.
    bool startAbandoned() const { return FStartAbandoned; }
    // True from "Memorizza Chiudi" until its outcome has been shown.
    bool saving() const { return FSaveStep != TSaveStep::None; }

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
    void btnInterrompiClick();

    void TakeSettingText(int index, const QString& text);
    void Saved();
    void SaveInterrupted(int index);
    void SaveUnconfirmed(int index, const QString& message);
    void SetBusy(bool busy);
    void ShowBusyLine();
    void EndBusyLine();
    void ShowWriting(int index);
    void AbortSave();
    void ReportSaveFailure(const QString& message);

    void CreateControls();
    QWidget* CreateSettingRow(QWidget* tabSheet, const TSettingRow& setting);
    void CreateBusyLine();
    void SetTabOrder();

    TProcessArguments& FArguments;
    QStringList FClientLibrary;

    QTabWidget* PageControlMain = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* ButtonAnnullaChiudi = nullptr;
    QPushButton* btnChiudi = nullptr;
    QComboBox* cmbModoSceltaStampante = nullptr;
    QWidget* PanelSalvataggio = nullptr;
    TWaitIndicator* waitSalvataggio = nullptr; // its text, bar and seconds
    QPushButton* btnInterrompi = nullptr;
    std::array<QWidget*, SettingsCatalogue.size()> FSettingControls{}; // in catalogue order

    std::unique_ptr<TParameterList> FParams;
    std::unique_ptr<TDatabaseWorker> FDatabase;
    bool FReadyToSave = false;
    bool FStartAbandoned = false;
    qint32 FCodiceUtente = 0;

    // Where a save stands, from "Memorizza Chiudi" until its outcome has been shown:
    // quiet at first, then the busy line with "Interrompi", then asked to stop.
    enum class TSaveStep { None, Quiet, BusyLineShown, Interrupting };
    TSaveStep FSaveStep = TSaveStep::None;
    std::optional<QString> FUnreadTextFailure; // why a control gave no text, reported once the rest is written
    QPointer<QWidget> FFocusBeforeSave;
    QTimer FBusyLineDelay;
    std::chrono::steady_clock::time_point FInterruptedAt; // "Interrompi", while interrupting
    QTimer FAbortDelay; // until a client call outstanding since then counts as stalled
};
