// What assistive technology learns of the dialog, asked as Qt's accessibility bridge
// asks it, on the offscreen platform against TABX on the private server: every
// control named by its label, the password field without its text, the printer mode
// list described by its value, the window a dialog with named pages, and the waits
// described by what they wait for. The offscreen platform has no bridge, so nothing
// here is sent: the events themselves are heard on the real accessibility bus
// (e2e/corvella_accessibility.sh).

#include "support/AwaitedSave.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"
#include "support/Waits.h"

#include "dialog/AccessibilityFactory.h"
#include "dialog/StartupProgress.h"
#include "dialog/UMain.h"
#include "storage/WaitTimings.h"

#include <QAccessible>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

namespace {

// Stored in TABX for the password control and typed into the bare edits below. The tests search
// accessible texts for it, so it must not occur in a label or caption.
const QString StoredPassword = "Segreto-42";
// "Porta per socket predefinita", the fifth: the save waits there.
constexpr qsizetype HeldSetting = 4;

// Qt keeps and owns the interface, so callers must not delete it. The result is null when the
// object is null, and the tests use it unchecked: a control name that finds nothing crashes the
// test instead of failing a comparison.
QAccessibleInterface* InterfaceOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// The objects that `object` is labelled by.
QList<QObject*> LabelsOf(QObject* object)
{
    QList<QObject*> labels;
    // The filter keeps the relations in which the other object is the label, as a QLabel becomes
    // through setBuddy.
    for (const auto& [other, relation] : InterfaceOf(object)->relations(QAccessible::Label))
        labels << other->object();
    return labels;
}

} // namespace

// The tests share one server and one filled TABX, made once in initTestCase. Those that need the
// main dialog start their own, so no control state passes from one test to the next.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyControlIsNamedByItsLabel_data();
    void everyControlIsNamedByItsLabel();
    void maskedEditsOfferNoText_data();
    void maskedEditsOfferNoText();
    void printerModeListIsDescribedByItsValue();
    void windowIsADialogWithNamedPages();
    void busyLineDescribesTheSave();
    void progressWindowDescribesItsWait();

private:
    // Usable from initTestCase on, since it reads the server and the database path set there.
    QString argument() const { return HostArgument(server->server(), databasePath, "SYSDBA", server->password()); }

    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
    // Declared after the server, so that it is also destroyed before it if cleanupTestCase does
    // not run.
    std::unique_ptr<ibx::TIBDatabase> database;
};

void AccessibilityTest::initTestCase()
{
    // Installed before a dialog exists: Qt caches the interface it first makes for an object, so a
    // factory added later would not be asked about that object again.
    InstallAccessibilityFactory();
    server = std::make_unique<FirebirdServer>();
    databasePath = server->createDatabase("accessibility.fdb", RecommendedSchema());
    database = Connect(*server, databasePath);
    QStringList inserts;
    // Rows are numbered from 1 and the catalogue from 0: HeldSetting, index 4, is row 5.
    for (qsizetype index = 0; index < qsizetype(SettingsCatalogue.size()); ++index) {
        const bool password = SettingsCatalogue[std::size_t(index)].kind == TControlKind::PasswordEdit;
        // The two-argument arg fills %2 and %3 in one pass, so a percent sign in a name cannot be
        // taken for the place of the text. The values stand between plain quotes, so they must not
        // contain an apostrophe.
        inserts << QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL)")
                       .arg(index + 1)
                       .arg(settingName(index), password ? StoredPassword : newText(index));
    }
    ExecSql(*database, inserts);
}

void AccessibilityTest::cleanupTestCase()
{
    // The connection goes first, while the server it talks to still runs.
    database.reset();
    server.reset();
}

// The control is given by object name, from which the test also derives the label's name. The last
// column tells whether a text interface is expected: not for the combo box, nor for the password
// edit.
void AccessibilityTest::everyControlIsNamedByItsLabel_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("textOffered");
    // The role column is declared as int, so roles are cast here and again where they are
    // compared.
    const auto edit = int(QAccessible::EditableText);
    QTest::newRow("1") << "edtMagazzinoPredefinito"
                       << "Magazzino predefinito:" << edit << true;
    QTest::newRow("2") << "cmbModoSceltaStampante"
                       << "Modo scelta stampante predefinito:" << int(QAccessible::ComboBox) << false;
    QTest::newRow("3") << "edtDriverStampantePredefinito"
                       << "Driver stampante predefinito:" << edit << true;
    QTest::newRow("4") << "edtIpStampantePredefinito"
                       << "IP stampante predefinito:" << edit << true;
    QTest::newRow("5") << "edtPortaSocketPredefinita"
                       << "Porta per socket predefinita:" << edit << true;
    QTest::newRow("6") << "edtAggOutletBrenzalIDApertura"
                       << "ID apertura:" << edit << true;
    QTest::newRow("7") << "edtAggOutletBrenzalMagazzino"
                       << "Magazzino:" << edit << true;
    QTest::newRow("8") << "edtAggOutletBrenzalSitoUrl"
                       << "Sito URL:" << edit << true;
    QTest::newRow("9") << "edtAggOutletBrenzalSitoUtente"
                       << "Sito utente:" << edit << true;
    // The one edit in the table that must keep its text back, though it still has the editable
    // role and its caption as name.
    QTest::newRow("10") << "edtAggOutletBrenzalSitoPasswordApplicazione"
                        << "Sito password applicazione:" << edit << false;
    QTest::newRow("11") << "edtAggOutletBrenzalSitoPaginaIdIta"
                        << "Sito pagina ID ITA:" << edit << true;
    QTest::newRow("12") << "edtAggOutletBrenzalSitoPaginaIdEn"
                        << "Sito pagina ID EN:" << edit << true;
}

void AccessibilityTest::everyControlIsNamedByItsLabel()
{
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(int, role);
    QFETCH(bool, textOffered);
    StartedDialog dialog(argument());
    QVERIFY(dialog.isOpen());
    auto* widget = dialog->findChild<QWidget*>(control);
    QAccessibleInterface* accessible = InterfaceOf(widget);
    QCOMPARE(int(accessible->role()), role);
    // The label's object name is the control's with its three-letter prefix exchanged:
    // "edtMagazzinoPredefinito" gives "lblMagazzinoPredefinito". Comparing with a list of one also
    // fails on a second label.
    QCOMPARE(LabelsOf(widget), QList<QObject*>{dialog->findChild<QLabel*>("lbl" + control.mid(3))});
    // Qt names a combo box by its value; a screen reader takes its label from the relation.
    if (accessible->role() == QAccessible::EditableText)
        QCOMPARE(accessible->text(QAccessible::Name), caption);
    // A missing text interface is how a control withholds its text: a screen reader then has
    // nothing to read characters or a selection from.
    QCOMPARE(accessible->textInterface() != nullptr, textOffered);
    if (accessible->role() == QAccessible::EditableText) {
        QCOMPARE(accessible->editableTextInterface() != nullptr, textOffered);
        // For edits the two go together: one without a text interface must announce itself as a
        // password field, and one with it must not.
        QCOMPARE(accessible->state().passwordEdit, !textOffered);
        QVERIFY(accessible->state().editable);
    }
    // Asked of the other controls too, so the password may not turn up in a neighbour's name,
    // description, value or help either.
    for (QAccessible::Text text : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        QVERIFY(!accessible->text(text).contains(StoredPassword));
}

// Covers the echo modes of QLineEdit, then read-only together with a mask, to show that the two
// states are reported independently.
void AccessibilityTest::maskedEditsOfferNoText_data()
{
    QTest::addColumn<int>("echoMode");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("normal") << int(QLineEdit::Normal) << false;
    QTest::newRow("password") << int(QLineEdit::Password) << false;
    QTest::newRow("no echo") << int(QLineEdit::NoEcho) << false;
    // This mode shows characters while the operator types. Here the text is set by code and
    // nothing is typed, so it counts as masked.
    QTest::newRow("password while not edited") << int(QLineEdit::PasswordEchoOnEdit) << false;
    QTest::newRow("read-only password") << int(QLineEdit::Password) << true;
}

// Any edit, not only the dialog's: the text is offered only by one that shows it.
void AccessibilityTest::maskedEditsOfferNoText()
{
    QFETCH(int, echoMode);
    QFETCH(bool, readOnly);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    edit->setEchoMode(QLineEdit::EchoMode(echoMode));
    edit->setReadOnly(readOnly);
    auto* label = new QLabel("Chiave:", &window);
    // The buddy supplies both things checked below: the edit's accessible name and its Label
    // relation.
    label->setBuddy(edit);
    edit->setText(StoredPassword);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface* accessible = InterfaceOf(edit);
    // Normal is the one mode that shows the text; NoEcho hides even its length, but is expected to
    // behave like the other masks.
    const bool shown = echoMode == QLineEdit::Normal;
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), QString("Chiave:"));
    QCOMPARE(LabelsOf(edit), QList<QObject*>{label});
    QCOMPARE(accessible->textInterface() != nullptr, shown);
    // The normal row must find the text in the value. Without it, an interface that always gave an
    // empty value would pass the masked rows.
    QCOMPARE(accessible->text(QAccessible::Value).contains(StoredPassword), shown);
    QCOMPARE(accessible->state().passwordEdit, !shown);
    QCOMPARE(accessible->state().editable, !readOnly);
    QCOMPARE(accessible->state().readOnly, readOnly);
}

// Checks the description before and after a change made by keyboard, because a description fixed
// when the dialog opens would satisfy the first check alone.
void AccessibilityTest::printerModeListIsDescribedByItsValue()
{
    StartedDialog dialog(argument());
    QVERIFY(dialog.isOpen());
    auto* list = dialog->findChild<QComboBox*>("cmbModoSceltaStampante");
    QCOMPARE(list->currentText(), QString("socket"));
    QCOMPARE(InterfaceOf(list)->text(QAccessible::Description), QString("socket"));

    list->setFocus();
    // Up moves to the entry before the current one, so this relies on "driver" standing directly
    // above "socket" in the list.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentText(), QString("driver"));
    QCOMPARE(InterfaceOf(list)->text(QAccessible::Description), QString("driver"));
}

// Checks names on two levels: the page widget itself and the stack that contains the pages, which
// has no caption of its own and must take that of the current tab.
void AccessibilityTest::windowIsADialogWithNamedPages()
{
    StartedDialog dialog(argument());
    QVERIFY(dialog.isOpen());
    QCOMPARE(InterfaceOf(&*dialog)->role(), QAccessible::Dialog);
    QCOMPARE(InterfaceOf(&*dialog)->text(QAccessible::Name), QString("Corvella"));
    auto* pages = dialog->findChild<QTabWidget*>("PageControlMain");
    // QTabWidget keeps its pages in an inner QStackedWidget, which has to be looked up as a child
    // because the class gives no access to it.
    auto* pageStack = pages->findChild<QStackedWidget*>();
    QCOMPARE(InterfaceOf(pageStack)->role(), QAccessible::LayeredPane);
    // The last first: the container follows the page shown, whichever way it moves.
    for (int index : {2, 0, 1}) {
        pages->setCurrentIndex(index);
        QCOMPARE(InterfaceOf(pages->widget(index))->text(QAccessible::Name), pages->tabText(index));
        // The container's name is asked again after each switch; one remembered from the page
        // before would differ here.
        QCOMPARE(InterfaceOf(pageStack)->text(QAccessible::Name), pages->tabText(index));
    }
}

// Holds a row so that the save stops at a known setting, reads the texts while it waits, then lets
// it finish.
void AccessibilityTest::busyLineDescribesTheSave()
{
    StartedDialog dialog(argument());
    QVERIFY(dialog.isOpen());
    auto* interrupt = dialog->findChild<QPushButton*>("btnInterrompi");
    auto* bar = dialog->findChild<QProgressBar*>("pbSalvataggio");
    // Taken before the save starts, or the save could pass this row first. Declared after the
    // dialog, it is destroyed before it when a failed check returns early.
    HeldRow held(*server, databasePath, HeldSetting);

    // Escape closes the dialog, and closing starts the save.
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    // Must name the setting at HeldSetting, as the earlier ones are written without waiting and
    // their texts pass by.
    const QString writing = "Salvataggio di \"Porta per socket predefinita\" in corso…";
    // A bound against hanging, not a measure: the machine may be loaded.
    QTRY_COMPARE_WITH_TIMEOUT(InterfaceOf(interrupt)->text(QAccessible::Description), writing, 60'000);
    // Waited for separately, since the text and the focus need not arrive in the same turn of the
    // event loop.
    QTRY_VERIFY_WITH_TIMEOUT(interrupt->hasFocus(), 60'000);
    QCOMPARE(InterfaceOf(bar)->role(), QAccessible::ProgressBar);
    QCOMPARE(InterfaceOf(bar)->text(QAccessible::Name), writing);
    QVERIFY(InterfaceOf(bar)->state().busy);
    // The save cannot get past the held row until this, so it comes before waiting for the end.
    held.release();
    QVERIFY(SaveEnded(*dialog));
}

// Builds the window directly, with a made-up target and no connection, since just its texts are
// checked.
void AccessibilityTest::progressWindowDescribesItsWait()
{
    QElapsedTimer since;
    since.start();
    // The clock has only just started, so the texts are compared before the five seconds from
    // which a count of seconds may show.
    TStartupProgress progress("127.0.0.1/3050:magazzino", since, TWaitTimings().showSecondsFrom);
    auto* bar = progress.findChild<QProgressBar*>("pbStato");
    // <the setting being read, none while connecting>, <the description>
    const QList<std::pair<QString, QString>> steps = {
        {{}, "Connessione a 127.0.0.1/3050:magazzino in corso…"},
        {"\"Sito URL\"", "Lettura di \"Sito URL\" in corso…"},
    };
    for (const auto& [reading, text] : steps) {
        // The first step calls nothing and so checks what the constructor sets; the second checks
        // that the texts follow a change.
        if (!reading.isEmpty())
            progress.showReading(reading);
        QCOMPARE(InterfaceOf(&progress)->role(), QAccessible::Dialog);
        QCOMPARE(InterfaceOf(&progress)->text(QAccessible::Description), text);
        QCOMPARE(InterfaceOf(bar)->text(QAccessible::Name), text);
        QVERIFY(InterfaceOf(bar)->state().busy);
    }
}

// Creates the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
