// How each kind of control stands for a setting's text: the edit boxes and the
// drop-down list, and the refusal of every other kind. No database is involved.

#include "support/FailureOf.h"

#include "common/Exception.h"
#include "dialog/ControlBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

// Sets a text on a control with SetControlValue and reads it back with GetControlValue, expecting
// the same text from edit boxes, the matching list entry from a combo box and an exception from
// other widgets. Outside the combo box test, which builds its own list, a data row names a widget
// class as a string and makeControl builds that widget for the row. No state passes from one row
// to the next.
class ControlValuesTest : public QObject {
    Q_OBJECT

private slots:
    void editBoxesGiveAndTakeTheirText_data();
    void editBoxesGiveAndTakeTheirText();
    void comboBoxSelectsWithoutRegardToCase_data();
    void comboBoxSelectsWithoutRegardToCase();
    void refusesOtherControlsNamingTheirClass_data();
    void refusesOtherControlsNamingTheirClass();
};

namespace {

// A name not listed gives a QLabel, so a misspelt edit box name shows up as a refusal from
// SetControlValue, not as an error here.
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

// The long text is 11 characters repeated 3727 times, 40,997, plus "!!!" for 41,000, so a cut
// anywhere loses at least the tail.
void ControlValuesTest::editBoxesGiveAndTakeTheirText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("QLineEdit") << "QLineEdit"
                               << "<b>not markup</b> & more";
    // Past the 32,767 characters a line edit holds unless told otherwise.
    QTest::newRow("QLineEdit, 41,000 characters") << "QLineEdit" << QString("0123456789è").repeated(3727) + "!!!";
    // CR LF and a lone LF must both come back unchanged, although the box shows one line.
    QTest::newRow("QLineEdit, line breaks") << "QLineEdit"
                                            << "riga 1\r\nriga 2\n";
    QTest::newRow("QPlainTextEdit") << "QPlainTextEdit"
                                    << "two\nlines <b>not markup</b>";
    QTest::newRow("QTextEdit") << "QTextEdit"
                               << "two\nlines <b>not markup</b>";
}

void ControlValuesTest::editBoxesGiveAndTakeTheirText()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    const std::unique_ptr<QWidget> control = makeControl(kind);
    SetControlValue(control.get(), text);
    QCOMPARE(GetControlValue(control.get()), text);
    SetControlValue(control.get(), "");
    // QString compares null and empty as equal, so either passes for an emptied control.
    QCOMPARE(GetControlValue(control.get()), QString());
}

// Index -1 is no selection, which reads back as the empty text. "sock" shows that a prefix is no
// match.
void ControlValuesTest::comboBoxSelectsWithoutRegardToCase_data()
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

void ControlValuesTest::comboBoxSelectsWithoutRegardToCase()
{
    QFETCH(QString, stored);
    QFETCH(int, index);
    QFETCH(QString, given);
    QComboBox combo;
    combo.addItems({"driver", "socket"});
    // Starts on an entry, so the rows that expect -1 prove that an unmatched text clears the
    // selection and does not leave the old one.
    combo.setCurrentIndex(0);
    SetControlValue(&combo, stored);
    QCOMPARE(combo.currentIndex(), index);
    QCOMPARE(GetControlValue(&combo), given);
}

void ControlValuesTest::refusesOtherControlsNamingTheirClass_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("QPushButton") << "QPushButton";
    QTest::newRow("QCheckBox") << "QCheckBox";
    QTest::newRow("QRadioButton") << "QRadioButton";
    QTest::newRow("QLabel") << "QLabel";
}

void ControlValuesTest::refusesOtherControlsNamingTheirClass()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QWidget> control = makeControl(kind);
    // Each direction must name its own function, so reading and writing are checked apart.
    QCOMPARE(FailureOf<Exception>([&] { GetControlValue(control.get()); }),
             "GetControlValue: tipo di controllo non supportato (" + kind + ")");
    QCOMPARE(FailureOf<Exception>([&] { SetControlValue(control.get(), "x"); }),
             "SetControlValue: tipo di controllo non supportato (" + kind + ")");
}

QTEST_MAIN(ControlValuesTest)
#include "control_values_test.moc"
