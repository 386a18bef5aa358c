// Loading and saving one control through TABX on the private server (how each kind
// of control stands for a setting's text is control_values_test).

#include "support/Connections.h"
#include "support/FailureOf.h"
#include "support/FirebirdServer.h"
#include "support/Tabx.h"

#include "common/Exception.h"
#include "dialog/ControlBinding.h"

#include "ibx/EIBError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Moves single settings between a control and TABX with LoadControl and SaveControl. Two tests
// establish the order of the steps: loading reads the table before it looks at the control, saving
// looks at the control before it writes. The third follows texts from the table into controls and
// back. All share one server and one database with the schema, so a test that checks rows empties
// TABX first.
class ControlBindingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadReadsBeforeExaminingTheControl();
    void saveExaminesTheControlBeforeWriting();
    void loadsAndSavesThroughTabx();

private:
    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
};

void ControlBindingTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    databasePath = server->createDatabase("binding.fdb", RecommendedSchema());
}

void ControlBindingTest::cleanupTestCase()
{
    server.reset();
}

void ControlBindingTest::loadReadsBeforeExaminingTheControl()
{
    // Without TABX the read fails: that failure, not the control's, shows the read came first.
    auto empty = Connect(*server, server->createDatabase("no-tabx-load.fdb"));
    QPushButton button;
    const QString withoutTabx = FailureOf<ibx::EIBError>([&] { LoadControl(*empty, &button, "Nome"); });
    QVERIFY2(withoutTabx.contains("Table unknown\r\nTABX"), qPrintable(withoutTabx));
    // With TABX present the read succeeds, and only then does the unsupported kind of control
    // cause the failure.
    auto database = Connect(*server, databasePath);
    QCOMPARE(FailureOf<Exception>([&] { LoadControl(*database, &button, "Nome"); }),
             QString("SetControlValue: tipo di controllo non supportato (QPushButton)"));
}

void ControlBindingTest::saveExaminesTheControlBeforeWriting()
{
    // The refusal is expected even where there is no TABX to write to.
    auto empty = Connect(*server, server->createDatabase("no-tabx-save.fdb"));
    QCheckBox checkBox;
    QVERIFY_THROWS_EXCEPTION(Exception, SaveControl(*empty, &checkBox, "Nome"));
    auto database = Connect(*server, databasePath);
    ExecSql(*database, {"DELETE FROM TABX"});
    QVERIFY_THROWS_EXCEPTION(Exception, SaveControl(*database, &checkBox, "Nome"));
    // The refused control has left no row behind.
    QCOMPARE(ReadTabx(*database), QList<TabxRow>{});
}

void ControlBindingTest::loadsAndSavesThroughTabx()
{
    auto database = Connect(*server, databasePath);
    // Stored in capitals on purpose: loading selects the list's "socket", and saving then writes
    // the list's spelling.
    ExecSql(*database, {"DELETE FROM TABX", "INSERT INTO TABX VALUES (1, 'Modo', 'SOCKET', NULL)"});
    class PrinterModeList : public QComboBox {}; // a kind derived from the combo box counts as one
    PrinterModeList combo;
    combo.addItems({"driver", "socket"});
    LoadControl(*database, &combo, "Modo");
    QCOMPARE(combo.currentText(), QString("socket"));
    SaveControl(*database, &combo, "Modo");
    QLineEdit edit("città");
    SaveControl(*database, &edit, "Magazzino");
    edit.clear();
    LoadControl(*database, &edit, "Magazzino");
    QCOMPARE(edit.text(), QString("città"));
    // Saving "Modo" updated row 1 in place, while "Magazzino" had no row yet and got the next
    // code, 2.
    QCOMPARE(ReadTabx(*database), (QList<TabxRow>{Global(1, "Modo", "socket"), Global(2, "Magazzino", "città")}));
}

QTEST_MAIN(ControlBindingTest)
#include "control_binding_test.moc"
