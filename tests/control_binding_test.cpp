// How each kind of control stands for a setting's text, and loading and saving
// one control through TABX on the private server.

#include "support/Connections.h"
#include "support/FailureOf.h"
#include "support/FirebirdServer.h"
#include "support/Tabx.h"

#include "dialog/ControlBinding.h"
#include "dialog/Exception.h"

#include "ibx/EIBError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

class ControlBindingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void editBoxesGiveAndTakeTheirText_data();
    void editBoxesGiveAndTakeTheirText();
    void comboBoxSelectsWithoutRegardToCase_data();
    void comboBoxSelectsWithoutRegardToCase();
    void refusesOtherControlsNamingTheirClass_data();
    void refusesOtherControlsNamingTheirClass();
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

namespace {

std::unique_ptr<QWidget> makeControl(const QString& className)
{
    if (className == "QLineEdit")
        return std::make_unique<QLineEdit>();
    if (className == "QPlainTextEdit")
        return std::make_unique<QPlainTextEdit>();
    if (className == "QTextEdit")
        return std::make_unique<QTextEdit>();
    if (className == "QPushButton")
        return std::make_unique<QPushButton>();
    if (className == "QCheckBox")
        return std::make_unique<QCheckBox>();
    if (className == "QRadioButton")
        return std::make_unique<QRadioButton>();
    return std::make_unique<QLabel>();
}

} // namespace

void ControlBindingTest::editBoxesGiveAndTakeTheirText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("QLineEdit") << "QLineEdit";
    QTest::newRow("QPlainTextEdit") << "QPlainTextEdit";
    QTest::newRow("QTextEdit") << "QTextEdit";
}

void ControlBindingTest::editBoxesGiveAndTakeTheirText()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QWidget> control = makeControl(kind);
    const QString text = kind == "QLineEdit" ? "<b>not markup</b> & more" : "two\nlines <b>not markup</b>";
    SetControlValue(control.get(), text);
    QCOMPARE(GetControlValue(control.get()), text);
    SetControlValue(control.get(), "");
    QCOMPARE(GetControlValue(control.get()), QString());
}

void ControlBindingTest::comboBoxSelectsWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("given");
    QTest::newRow("exact") << "socket" << 1 << "socket";
    QTest::newRow("capitals") << "SOCKET" << 1 << "socket";
    QTest::newRow("mixed case") << "Driver" << 0 << "driver";
    QTest::newRow("empty") << "" << -1 << "";
    QTest::newRow("no match") << "printer" << -1 << "";
    QTest::newRow("prefix only") << "sock" << -1 << "";
}

void ControlBindingTest::comboBoxSelectsWithoutRegardToCase()
{
    QFETCH(QString, stored);
    QFETCH(int, index);
    QFETCH(QString, given);
    QComboBox combo;
    combo.addItems({"driver", "socket"});
    combo.setCurrentIndex(0);
    SetControlValue(&combo, stored);
    QCOMPARE(combo.currentIndex(), index);
    QCOMPARE(GetControlValue(&combo), given);
}

void ControlBindingTest::refusesOtherControlsNamingTheirClass_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("QPushButton") << "QPushButton";
    QTest::newRow("QCheckBox") << "QCheckBox";
    QTest::newRow("QRadioButton") << "QRadioButton";
    QTest::newRow("QLabel") << "QLabel";
}

void ControlBindingTest::refusesOtherControlsNamingTheirClass()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QWidget> control = makeControl(kind);
    QCOMPARE(FailureOf<Exception>([&] { GetControlValue(control.get()); }),
             "GetControlValue: tipo di controllo non supportato (" + kind + ")");
    QCOMPARE(FailureOf<Exception>([&] { SetControlValue(control.get(), "x"); }),
             "SetControlValue: tipo di controllo non supportato (" + kind + ")");
}

void ControlBindingTest::loadReadsBeforeExaminingTheControl()
{
    // Without TABX the read fails: that failure, not the control's, shows the read came first.
    auto empty = Connect(*server, server->createDatabase("no-tabx-load.fdb"));
    QPushButton button;
    const QString withoutTabx = FailureOf<ibx::EIBError>([&] { LoadControl(*empty, &button, "Nome"); });
    QVERIFY2(withoutTabx.contains("Table unknown\r\nTABX"), qPrintable(withoutTabx));
    auto database = Connect(*server, databasePath);
    QCOMPARE(FailureOf<Exception>([&] { LoadControl(*database, &button, "Nome"); }),
             QString("SetControlValue: tipo di controllo non supportato (QPushButton)"));
}

void ControlBindingTest::saveExaminesTheControlBeforeWriting()
{
    auto empty = Connect(*server, server->createDatabase("no-tabx-save.fdb"));
    QCheckBox checkBox;
    QVERIFY_THROWS_EXCEPTION(Exception, SaveControl(*empty, &checkBox, "Nome"));
    auto database = Connect(*server, databasePath);
    ExecSql(*database, {"DELETE FROM TABX"});
    QVERIFY_THROWS_EXCEPTION(Exception, SaveControl(*database, &checkBox, "Nome"));
    QCOMPARE(ReadTabx(*database), QList<TabxRow>{});
}

void ControlBindingTest::loadsAndSavesThroughTabx()
{
    auto database = Connect(*server, databasePath);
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
    QCOMPARE(ReadTabx(*database), (QList<TabxRow>{Global(1, "Modo", "socket"), Global(2, "Magazzino", "città")}));
}

QTEST_MAIN(ControlBindingTest)
#include "control_binding_test.moc"
