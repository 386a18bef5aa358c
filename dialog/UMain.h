#pragma once

#include "SettingsCatalogue.h"

#include "ibx/ClientLibrary.h"

#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QPushButton;
class QTabWidget;
class TParameterList;
class TProcessArguments;

namespace ibx {
class TIBDatabase;
}

// The settings dialog, the program's only window. Creating it runs the start-up
// sequence (command line, connection, load); on failure it reports and stays not
// ready, and the caller ends the program. Destroying it closes the connection.
class TfrmMain : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMain(TProcessArguments& arguments,
                      const QString& clientLibrary = ibx::ClientLibrary::defaultFileName(), QWidget* parent = nullptr);
    ~TfrmMain() override;

    bool readyToSave() const { return FReadyToSave; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void ParseCommandLine();
    void ConnectDatabase();
    void LoadSettings();
    void btnChiudiClick();
    void ButtonAnnullaChiudiClick();

    void CreateControls();
    QWidget* CreateSettingRow(QWidget* tabSheet, const TSettingRow& setting);
    void SetTabOrder();

    TProcessArguments& FArguments;
    QString FClientLibrary;

    QTabWidget* PageControlMain = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* ButtonAnnullaChiudi = nullptr;
    QPushButton* btnChiudi = nullptr;
    QComboBox* cmbModoSceltaStampante = nullptr;
    std::array<QWidget*, SettingsCatalogue.size()> FSettingControls{}; // in catalogue order

    std::unique_ptr<TParameterList> FParams;
    std::unique_ptr<ibx::TIBDatabase> FDatabase;
    bool FReadyToSave = false;
    qint32 FCodiceUtente = 0;
};
