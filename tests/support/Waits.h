#pragma once

// What the tests of a slow start or a slow save share: the start's progress window as
// the program shows it, and another program holding a setting's row.

#include "Connections.h"
#include "FirebirdServer.h"
#include "SampleSettings.h"

#include "ibx/TIBDatabase.h"
#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// The start's progress window while it shows, or nullptr; with `visibleOnly` false,
// also one that exists but is hidden.
inline QWidget* progressWindow(bool visibleOnly = true)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "frmAvvio" && (window->isVisible() || !visibleOnly))
            return window;
    return nullptr;
}

// While the dialog's constructor waits for the start, calls `act` once with the
// progress window, as soon as it shows, and keeps what it showed then.
class OnProgress : public QObject {
public:
    explicit OnProgress(std::function<void(QWidget*)> act) : FAct(std::move(act))
    {
        connect(&FPoll, &QTimer::timeout, this, [this] {
            if (QWidget* progress = progressWindow()) {
                FPoll.stop();
                FSeen = true;
                FTitle = progress->windowTitle();
                FText = progress->findChild<QLabel*>("lblStato")->text();
                FAct(progress);
            }
        });
        FPoll.start(10);
    }
    bool seen() const { return FSeen; }
    QString title() const { return FTitle; }
    QString text() const { return FText; }

private:
    std::function<void(QWidget*)> FAct;
    QTimer FPoll;
    bool FSeen = false;
    QString FTitle;
    QString FText;
};

// Another program's uncommitted update of one setting's row, on an attachment of its
// own: a save waits at that row until the transaction ends, which release() and the
// destructor do by rolling back, and commit() by committing.
class HeldRow {
public:
    HeldRow(const FirebirdServer& server, const QString& databasePath, qsizetype index)
        : FDatabase(Connect(server, databasePath)), FTransaction(std::make_unique<ibx::TIBTransaction>(*FDatabase))
    {
        ibx::TIBQuery update(*FDatabase, *FTransaction);
        FTransaction->start();
        update.setSQL({"UPDATE TABX SET TESTO = 'altro programma' WHERE NOME = '" + settingName(index) + "'"});
        update.execSQL();
    }

    void release() { FTransaction.reset(); }
    // Ends the hold by committing the update instead.
    void commit()
    {
        FTransaction->commit();
        FTransaction.reset();
    }
    // The other program's attachment, which sees what the server does meanwhile.
    ibx::TIBDatabase& database() { return *FDatabase; }

private:
    std::unique_ptr<ibx::TIBDatabase> FDatabase;
    std::unique_ptr<ibx::TIBTransaction> FTransaction;
};
