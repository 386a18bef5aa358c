#pragma once

#include "SettingsCatalogue.h"

#include "ibx/ClientLibrary.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

class QComboBox;
class QEventLoop;
class QPushButton;
class QTabWidget;
class TDatabaseWorker;
class TParameterList;
class TProcessArguments;
class TStartupProgress;
class TWaitIndicator;

// The settings dialog, the program's only window. Creating it runs the start-up
// sequence (command line, connection, load); on failure it reports and stays not
// ready, and the caller ends the program. The database work runs on a thread of its
// own: while it runs the window keeps painting, a slow start shows a progress window
// that can abandon it, and a slow save can be interrupted. Destroying the dialog
// closes the connection.
class TfrmMain : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMain(TProcessArguments& arguments,
                      const QStringList& clientLibrary = ibx::ClientLibrary::defaultFileNames(),
                      QWidget* parent = nullptr);
    ~TfrmMain() override;

    bool readyToSave() const { return FReadyToSave; }
    // The operator gave up the start before it ended. Nothing was written (the start
    // only reads), but the attachment may still be waiting on the network: the
    // program ends without waiting for it.
    bool startAbandoned() const { return FStartAbandoned; }
    // True from "Memorizza Chiudi" until its outcome has been shown.
    bool saving() const { return FSaving; }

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

    std::optional<QString> AwaitStart();
    void ShowStartStep(int reading);
    void SettingRead(int index, const QString& text);
    void DatabaseFailed(const QString& message);
    void Saved();
    void SaveInterrupted(int index);
    void SetBusy(bool busy);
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
    qint32 FCodiceUtente = 0;

    // The start: the loop that waits for it, what ended it.
    QEventLoop* FStartLoop = nullptr;
    TStartupProgress* FStartupProgress = nullptr; // once it shows
    QString FStartStep;                           // the setting being read
    std::optional<QString> FStartFailure;
    bool FStartAbandoned = false;

    // The save in progress.
    bool FSaving = false;
    std::optional<QString> FUnreadControl; // a control whose text could not be taken
    QPointer<QWidget> FFocusBeforeSave;
    QTimer FBusyLineDelay;
    std::optional<std::chrono::steady_clock::time_point> FInterruptedAt; // "Interrompi"
    QTimer FAbortDelay; // until a client call outstanding since then counts as stalled
};
