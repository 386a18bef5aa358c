// The settings dialog on the offscreen platform, against TABX on the private server:
// start-up and its failures, layout, keyboard, load, save, cancel.

#include "support/AwaitedSave.h"
#include "support/ClosedLoopbackServer.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/ModalReports.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"

#include "dialog/UMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Starts the real dialog from a host argument, drives it through its widgets with keys, clicks and
// drops, and then compares TABX as read over the test's own connection. One server and one main
// database serve the whole run, and TABX is emptied before each test and each data row, so a test
// stores what it needs before it starts the dialog. Where a save may have been started, SaveEnded
// has to return before the window or the table is checked. The dialog logs in as a user of its
// own, which lets the monitoring queries tell its attachment from the test's.
const QString Operator = "CORVELLA";
// Ten characters long, which passwordLeavesTheArgumentMemory relies on: it looks for a run of ten
// x's in its place.
const QString OperatorPassword = "Operatore1";

// The twelve settings in save order, with a sample text for each.
const QList<std::pair<QString, QString>> Samples = {
    {"StampaUbicMagazzinoPredefinito", "MAG01"},
    {"StampaUbicModoSceltaStampante", "socket"},
    {"StampaUbicDriverStampantePredefinito", "Zebra ZD420"},
    {"StampaUbicIpStampantePredefinito", "192.0.2.10"},
    {"StampaUbicPortaSocketPredefinita", "9100"},
    {"AggOutletBrenzalIDApertura", "17"},
    {"AggOutletBrenzalMagazzino", "OUT02"},
    {"AggOutletBrenzalSitoUrl", "https://outlet.example/aggiorna?x=1&y=2"},
    {"AggOutletBrenzalSitoUtente", "brenzal"},
    {"AggOutletBrenzalSitoPasswordApplicazione", "p@ss wörd"},
    {"AggOutletBrenzalSitoPaginaIdIta", "101"},
    {"AggOutletBrenzalSitoPaginaIdEn", "102"},
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once per row of the _data
// slot of the same name. The plain private methods below are helpers and are not run as tests.
class DialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each data row too, not just once per test function.
    void init();
    void cleanupTestCase();

    void startFailuresGiveOneReportAndNoDialog_data();
    void startFailuresGiveOneReportAndNoDialog();
    void errorReportIsAModalCentredBoxWithOnlyOk();
    void windowHasItsCaptionSizeAndTabs();
    void everySettingHasItsLabelAndControl_data();
    void everySettingHasItsLabelAndControl();
    void labelsEndLeftOfTheControlsInTheStandInFont();
    void tabOrderFollowsTheStatedOrder();
    void loadsEverySettingOnTheFirstTab();
    void printerModeFallsBackToDriver_data();
    void printerModeFallsBackToDriver();
    void firstSaveIntoAnEmptyTableInsertsTwelveRows();
    void saveWritesTheOperatorsValuesAndCloses();
    void cancelAndCloseBoxWriteNothing();
    void escapeSavesOnlyWithoutModifiers_data();
    void escapeSavesOnlyWithoutModifiers();
    void enterAndSpaceActivateOnlyAFocusedButton();
    void escapeAndEnterOnlyCloseAnOpenList();
    void failedSaveReportsAndKeepsTheDialogOpen();
    void refusedCharactersNameTheSettingByItsCaption_data();
    void refusedCharactersNameTheSettingByItsCaption();
    void overLongStoredTextIsKeptWhole();
    void pasteAndDropInsertWhatFits_data();
    void pasteAndDropInsertWhatFits();
    void overLongStoredTextLiftsTheLimitOnlyForItself_data();
    void overLongStoredTextLiftsTheLimitOnlyForItself();
    void pasteStopsAtTheFirstLineBreak_data();
    void pasteStopsAtTheFirstLineBreak();
    void closingTheDialogDetachesFromTheServer();
    void noStatementStaysPreparedAfterLoadOrSave();
    void passwordLeavesTheArgumentMemory();
    void attachesWithCharacterSetNoneAndNoRole();
    void loadsAndSavesOnOtherDatabases_data();
    void loadsAndSavesOnOtherDatabases();

private:
    QString argumentFor(const QString& databasePath, const QString& password = OperatorPassword) const;
    QList<TabxRow> rows();
    QString programAttachmentAndStatements(const QString& path);
    void storeSamples();

    // Declared before the connection, so that the connection is destroyed first even if
    // cleanupTestCase did not run.
    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
    // The test's own connection to the main database, kept open for the whole run. Tests that use
    // another database open a connection of their own.
    std::unique_ptr<ibx::TIBDatabase> database;
};

void DialogTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    server->createUser(Operator, OperatorPassword);
    // The dialog logs in as the operator, so that user needs rights on TABX. The name is spelled
    // out in the GRANT and in the monitoring queries, and has to change together with Operator.
    databasePath = server->createDatabase("dialog.fdb", RecommendedSchema() + "GRANT ALL ON TABX TO CORVELLA;");
    database = Connect(*server, databasePath);
}

// Tests insert rows with fixed codes starting at 1, which would collide with rows left by the test
// before.
void DialogTest::init()
{
    ExecSql(*database, {"DELETE FROM TABX"});
}

// Detaches while the server is still there to answer, then drops the server.
void DialogTest::cleanupTestCase()
{
    database.reset();
    server.reset();
}

// The password can be replaced to provoke a refused login; the user stays the same.
QString DialogTest::argumentFor(const QString& path, const QString& password) const
{
    return HostArgument(server->server(), path, Operator, password);
}

// Read on a connection other than the dialog's, so it shows what the dialog has committed and not
// what it merely holds in an open transaction.
QList<TabxRow> DialogTest::rows()
{
    return ReadTabx(*database);
}

// From a second connection: "A=<attachments> S=<statements>" of the program's user.
QString DialogTest::programAttachmentAndStatements(const QString& path)
{
    // The left join keeps an attachment that has no statement: its one row has a null statement
    // id, which COUNT skips, giving "A=1 S=0". DISTINCT keeps an attachment with two statements
    // from being counted twice, giving "A=1 S=2".
    const QString answer = server->querySql(
        path, "SELECT 'A=' || COUNT(DISTINCT A.MON$ATTACHMENT_ID) || ' S=' || COUNT(S.MON$STATEMENT_ID) FROM "
              "MON$ATTACHMENTS A LEFT JOIN MON$STATEMENTS S ON S.MON$ATTACHMENT_ID = A.MON$ATTACHMENT_ID WHERE "
              "A.MON$USER = 'CORVELLA';");
    // The answer holds other text around the value, so the pair is picked out. Without a match the
    // result is empty and the caller's comparison fails.
    return QRegularExpression("A=\\d+ S=\\d+").match(answer).captured();
}

// Gives the twelve samples the codes 1 to 12 in save order, so Samples[i] is later found at
// rows()[i]. UTENTE is NULL, which makes each row global.
void DialogTest::storeSamples()
{
    QStringList inserts;
    // The texts go into the SQL as they are, so a sample with an apostrophe would break its
    // statement.
    for (qsizetype index = 0; index < Samples.size(); ++index)
        inserts << QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL)")
                       .arg(index + 1)
                       .arg(Samples[index].first, Samples[index].second);
    ExecSql(*database, inserts);
}

// A null library stands for the default client library names; a row that gives a name makes the
// start try that one alone. The message column leaves out the opening line that all start failures
// share.
void DialogTest::startFailuresGiveOneReportAndNoDialog_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("message");

    // The rows below spoil one part of this working argument at a time, so each failure has a
    // single cause.
    const QString good = argumentFor(databasePath);

    // A null argument and, in the next row, an empty one have to end in the same usage text.
    QTest::newRow("no argument")
        << QString() << QString()
        << "Parametri mancanti.\r\nUtilizzo:\r\n  Corvella.exe \"Codice_utente 1 DBServer <ip> "
           "DBalias <alias> DBuser <utente> DBpassword <pwd>\"";
    QTest::newRow("empty argument") << "" << QString()
                                    << "Parametri mancanti.\r\nUtilizzo:\r\n  Corvella.exe \"Codice_utente 1 DBServer "
                                       "<ip> DBalias <alias> DBuser <utente> DBpassword <pwd>\"";
    // Cuts the password's name and value out of the working argument. If HostArgument came to
    // write them differently, nothing would be cut, the dialog would open and the row would fail.
    QTest::newRow("missing password") << QString(good).replace(" DBpassword " + OperatorPassword, "") << QString()
                                      << "Parametri mancanti: dbpassword";
    QTest::newRow("refused login") << argumentFor(databasePath, "sbagliata") << QString()
                                   << "Your user name and password are not defined. Ask your database administrator to "
                                      "set up a Firebird login.";
    QTest::newRow("unknown alias")
        << argumentFor("nosuchalias") << QString()
        << "I/O error during \"open\" operation for file \"nosuchalias\"\r\nError while trying "
           "to open file\r\nNo such file or directory";
    // Keeps alias, user and password and swaps the server for one where nothing listens, so the
    // failure comes from the network and not from the login.
    QTest::newRow("closed port")
        << QString(good).replace(server->server(), ClosedLoopbackServer()) << QString()
        << "Unable to complete network request to host \"127.0.0.1\".\r\nFailed to establish a "
           "connection.";
    // The argument is valid here; the start has to fail on loading the library.
    QTest::newRow("missing client library") << good << "libnosuchclient.so.2"
                                            << "InterBase library libnosuchclient.so.2 not found in the path. Please "
                                               "install InterBase to use this functionality";
}

void DialogTest::startFailuresGiveOneReportAndNoDialog()
{
    QFETCH(QString, argument);
    QFETCH(QString, library);
    QFETCH(QString, message);
    // With rows in the table, a save made by mistake from the unloaded controls would overwrite
    // them and be noticed at the end.
    storeSamples();
    const QList<TabxRow> before = rows();
    // Tests for null, not for empty, to match the library column of the data rows.
    StartedDialog dialog(argument, library.isNull() ? ibx::ClientLibrary::defaultFileNames() : QStringList{library});
    QVERIFY(!dialog->readyToSave());
    QVERIFY(!dialog->isVisible());
    // Not ready: even a click on "Memorizza Chiudi" writes nothing.
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    // Destroyed before the reports are counted, so that a second report during the click or the
    // teardown would count as well.
    dialog.destroy();
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].text, "Impossibile inizializzare Corvella:\r\n" + message);
    // The wrong password of the refused login row must not reach the operator's screen through the
    // message.
    QVERIFY(!dialog.reports()[0].text.contains("sbagliata"));
    QCOMPARE(rows(), before);
}

// A start without an argument is the quickest way to a report, as it needs no database.
void DialogTest::errorReportIsAModalCentredBoxWithOnlyOk()
{
    StartedDialog dialog{QString()};
    QCOMPARE(dialog.reports().size(), 1);
    // Refers to an entry held by the dialog helper, so it is good only as long as dialog lives.
    const ModalReports::Report& report = dialog.reports()[0];
    QCOMPARE(report.title, QString("Error"));
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(report.buttons, QStringList{"OK"});
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Manhattan length adds the horizontal and vertical distance. Two pixels leave room for
    // rounding, since the centre of a box with an even width or height falls between pixels.
    QVERIFY2(
        (report.geometry.center() - screenCentre).manhattanLength() <= 2,
        qPrintable(QString("box centre %1,%2").arg(report.geometry.center().x()).arg(report.geometry.center().y())));
}

// The positions fit together: the tabs take 363 pixels of height and the button panel 41, which
// makes the window's 404. A change to one of them has to be carried through to the others.
void DialogTest::windowHasItsCaptionSizeAndTabs()
{
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    QCOMPARE(dialog->windowTitle(), QString("Corvella"));
    QCOMPARE(dialog->size(), QSize(600, 404));
    // Equal limits mean the window cannot be resized, which the fixed positions of the controls
    // depend on.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Centred before the frame is known: off by at most the frame's width.
    QVERIFY((dialog->frameGeometry().center() - screenCentre).manhattanLength() <= 4);

    auto* pages = dialog->findChild<QTabWidget*>("PageControlMain");
    QVERIFY(pages);
    QCOMPARE(pages->geometry(), QRect(0, 0, 600, 363));
    const QStringList names = {"TabSheetStampaUbicazioni", "TabSheetAltreImpostazioni", "TabSheetAggOutletBrenzal"};
    const QStringList captions = {"Stampa ubicazioni", "Altre impostazioni", "AggOutletBrenzal"};
    QCOMPARE(pages->count(), 3);
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(pages->widget(index)->objectName(), names[index]);
        QCOMPARE(pages->tabText(index), captions[index]);
    }
    // The middle tab is there but has nothing on it.
    QVERIFY(pages->widget(1)->children().isEmpty());

    QCOMPARE(dialog->findChild<QWidget*>("Panel1")->geometry(), QRect(0, 363, 600, 41));
    auto* cancel = dialog->findChild<QPushButton*>("ButtonAnnullaChiudi");
    auto* save = dialog->findChild<QPushButton*>("btnChiudi");
    QCOMPARE(cancel->text(), QString("Annulla e Chiudi"));
    QCOMPARE(save->text(), QString("Memorizza Chiudi"));
    // Within the 41 pixel panel the buttons leave 7 above and 7 below (7 + 27 + 7). Cancel ends at
    // 450, the save button starts 16 further on at 466 and ends 14 short of the window's right
    // edge.
    QCOMPARE(cancel->geometry(), QRect(330, 7, 120, 27));
    QCOMPARE(save->geometry(), QRect(466, 7, 120, 27));
    // A default button would be pressed by Enter in an edit box;
    // enterAndSpaceActivateOnlyAFocusedButton checks the behaviour that follows from this.
    QVERIFY(!cancel->isDefault() && !save->isDefault());
}

// The controls stand 36 pixels apart from y = 14 on, and each tab starts again: the fifth on the
// first tab is at 14 + 4 * 36 = 158, the seventh on the third tab at 14 + 6 * 36 = 230. The length
// 0 of the list is a filler, since only edit boxes are checked against it.
void DialogTest::everySettingHasItsLabelAndControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("maxLength");
    const QString first = "TabSheetStampaUbicazioni";
    const QString third = "TabSheetAggOutletBrenzal";
    QTest::newRow("1") << "edtMagazzinoPredefinito" << first << 14 << "Magazzino predefinito:" << 128;
    QTest::newRow("2") << "cmbModoSceltaStampante" << first << 50 << "Modo scelta stampante predefinito:" << 0;
    QTest::newRow("3") << "edtDriverStampantePredefinito" << first << 86 << "Driver stampante predefinito:" << 128;
    QTest::newRow("4") << "edtIpStampantePredefinito" << first << 122 << "IP stampante predefinito:" << 128;
    QTest::newRow("5") << "edtPortaSocketPredefinita" << first << 158 << "Porta per socket predefinita:" << 128;
    QTest::newRow("6") << "edtAggOutletBrenzalIDApertura" << third << 14 << "ID apertura:" << 128;
    QTest::newRow("7") << "edtAggOutletBrenzalMagazzino" << third << 50 << "Magazzino:" << 128;
    QTest::newRow("8") << "edtAggOutletBrenzalSitoUrl" << third << 86 << "Sito URL:" << 255;
    QTest::newRow("9") << "edtAggOutletBrenzalSitoUtente" << third << 122 << "Sito utente:" << 128;
    QTest::newRow("10") << "edtAggOutletBrenzalSitoPasswordApplicazione" << third << 158
                        << "Sito password applicazione:" << 255;
    QTest::newRow("11") << "edtAggOutletBrenzalSitoPaginaIdIta" << third << 194 << "Sito pagina ID ITA:" << 128;
    QTest::newRow("12") << "edtAggOutletBrenzalSitoPaginaIdEn" << third << 230 << "Sito pagina ID EN:" << 128;
}

void DialogTest::everySettingHasItsLabelAndControl()
{
    QFETCH(QString, control);
    QFETCH(QString, tab);
    QFETCH(int, y);
    QFETCH(QString, caption);
    QFETCH(int, maxLength);
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    auto* widget = dialog->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), tab);
    QCOMPARE(widget->geometry(), QRect(228, y, 274, 23));
    // The label's name is the control's with its three-letter prefix exchanged:
    // "edtMagazzinoPredefinito" goes with "lblMagazzinoPredefinito".
    auto* label = dialog->findChild<QLabel*>("lbl" + control.mid(3));
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), QPoint(12, y + 4));
    // The buddy link is also how refusedCharactersNameTheSettingByItsCaption finds the caption of
    // a control.
    QCOMPARE(label->buddy(), widget);

    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // The masked box is recognised by "Password" in its name, which one of the twelve controls
        // has.
        QCOMPARE(edit->echoMode(), control.contains("Password") ? QLineEdit::Password : QLineEdit::Normal);
        // The operator can type up to the maximum length and no further.
        edit->clear();
        edit->setFocus();
        // Types five characters too many: 133 for a box of 128, of which 128 must remain.
        QTest::keyClicks(edit, QString(maxLength + 5, u'x'));
        QCOMPARE(edit->text().size(), maxLength);
    } else {
        auto* combo = qobject_cast<QComboBox*>(widget);
        QVERIFY(combo);
        // An editable list would let the operator enter a mode other than the two offered.
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QString("driver"));
        QCOMPARE(combo->itemText(1), QString("socket"));
    }
}

void DialogTest::labelsEndLeftOfTheControlsInTheStandInFont()
{
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    // The positions were drawn for Segoe UI. With fonts-cantarell installed, fontconfig
    // gives Cantarell for that name, within about 1 % of its widths on these texts.
    QVERIFY2(QFontInfo(dialog->font()).family() == "Cantarell",
             qPrintable("\"Segoe UI\" is drawn in " + QFontInfo(dialog->font()).family() +
                        "; scripts/install-deps.sh installs fonts-cantarell"));
    // The settings' labels, on the tab sheets (the busy line of a save has one too).
    const QList<QLabel*> labels = dialog->findChild<QTabWidget*>("PageControlMain")->findChildren<QLabel*>();
    // A label added to a tab sheet has to be counted here, and must also pass the width check
    // below.
    QCOMPARE(labels.size(), 12);
    for (const QLabel* label : labels) {
        QCOMPARE(QFontInfo(label->font()).family(), QString("Cantarell"));
        // right() is the last pixel column the label covers, x + width - 1. Labels start at 12 and
        // the controls at 228, so a label may be at most 216 wide: 12 + 216 - 1 = 227.
        QVERIFY2(label->geometry().right() < 228,
                 qPrintable(QString("\"%1\" ends at x = %2").arg(label->text()).arg(label->geometry().right())));
    }
}

void DialogTest::tabOrderFollowsTheStatedOrder()
{
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    auto* pages = dialog->findChild<QTabWidget*>("PageControlMain");
    // The dialog opens with the focus on the row of tabs, which is where the first walk starts.
    QVERIFY(qobject_cast<QTabBar*>(QApplication::focusWidget()));

    const auto walk = [&](int steps) {
        QStringList visited;
        for (int step = 0; step < steps; ++step) {
            // The key goes to whichever widget has the focus at that moment, asked for again at
            // each step, as Tab has just moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        return visited;
    };
    // The order is not the one on screen: the warehouse box stands at the top of the tab but comes
    // fourth. The save button also comes before the cancel button on its left.
    QCOMPARE(walk(7),
             (QStringList{"cmbModoSceltaStampante", "edtDriverStampantePredefinito", "edtIpStampantePredefinito",
                          "edtMagazzinoPredefinito", "edtPortaSocketPredefinita", "btnChiudi", "ButtonAnnullaChiudi"}));

    pages->setCurrentIndex(2);
    // A tab widget passes the focus on to its tab bar, so this walk starts from the row of tabs
    // like the first one.
    pages->setFocus();
    // Seven edit boxes and the two buttons make nine steps.
    QCOMPARE(walk(9), (QStringList{"edtAggOutletBrenzalIDApertura", "edtAggOutletBrenzalMagazzino",
                                   "edtAggOutletBrenzalSitoUrl", "edtAggOutletBrenzalSitoUtente",
                                   "edtAggOutletBrenzalSitoPasswordApplicazione", "edtAggOutletBrenzalSitoPaginaIdIta",
                                   "edtAggOutletBrenzalSitoPaginaIdEn", "btnChiudi", "ButtonAnnullaChiudi"}));
}

// The controls are read without switching tabs, so the settings of the third tab have to be loaded
// at start and not when their tab is first shown.
void DialogTest::loadsEverySettingOnTheFirstTab()
{
    storeSamples();
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    QCOMPARE(dialog->findChild<QTabWidget*>("PageControlMain")->currentIndex(), 0);
    // In the order of Samples, since the loop pairs the two lists by index.
    const QStringList controls = {"edtMagazzinoPredefinito",
                                  "cmbModoSceltaStampante",
                                  "edtDriverStampantePredefinito",
                                  "edtIpStampantePredefinito",
                                  "edtPortaSocketPredefinita",
                                  "edtAggOutletBrenzalIDApertura",
                                  "edtAggOutletBrenzalMagazzino",
                                  "edtAggOutletBrenzalSitoUrl",
                                  "edtAggOutletBrenzalSitoUtente",
                                  "edtAggOutletBrenzalSitoPasswordApplicazione",
                                  "edtAggOutletBrenzalSitoPaginaIdIta",
                                  "edtAggOutletBrenzalSitoPaginaIdEn"};
    for (qsizetype index = 0; index < controls.size(); ++index) {
        QWidget* control = dialog->findChild<QWidget*>(controls[index]);
        // The list has no text() of its own, so the shown entry is read through currentText().
        const QString shown = qobject_cast<QComboBox*>(control) ? qobject_cast<QComboBox*>(control)->currentText()
                                                                : qobject_cast<QLineEdit*>(control)->text();
        QCOMPARE(shown, Samples[index].second);
    }
}

// An empty or unknown mode selects no entry in the list by itself, so "driver" can only come from
// the dialog's own fallback.
void DialogTest::printerModeFallsBackToDriver_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("socket in capitals") << "SOCKET"
                                        << "socket";
    QTest::newRow("empty") << ""
                           << "driver";
    QTest::newRow("unknown") << "stampante"
                             << "driver";
}

// The shown mode is also saved, so merely opening and saving rewrites the stored text: "SOCKET"
// becomes "socket" and "stampante" becomes "driver".
void DialogTest::printerModeFallsBackToDriver()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'StampaUbicModoSceltaStampante', '" + stored + "', NULL)"});
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    QCOMPARE(dialog->findChild<QComboBox*>("cmbModoSceltaStampante")->currentText(), shown);
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    // The rows come by CODICE. The stored row keeps code 1, and the settings inserted by this save
    // come after it.
    QCOMPARE(rows().first(), Global(1, "StampaUbicModoSceltaStampante", shown));
}

// With nothing loaded and nothing typed, a save still writes all settings. Edit boxes give an
// empty text, not NULL, and the mode at index 1 gives its fallback "driver". The codes follow save
// order from 1.
void DialogTest::firstSaveIntoAnEmptyTableInsertsTwelveRows()
{
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    QList<TabxRow> expected;
    for (qsizetype index = 0; index < Samples.size(); ++index)
        expected << Global(index + 1, Samples[index].first, index == 1 ? "driver" : "");
    QCOMPARE(rows(), expected);
}

void DialogTest::saveWritesTheOperatorsValuesAndCloses()
{
    storeSamples();
    // The same setting for user 3. The dialog deals with the global row, so this one has to come
    // through unchanged, and its code 50 puts it last in the expected list.
    ExecSql(*database, {"INSERT INTO TABX VALUES (50, 'StampaUbicPortaSocketPredefinita', 'utente', 3)"});
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    auto* port = dialog->findChild<QLineEdit*>("edtPortaSocketPredefinita");
    port->setFocus();
    // Selects the loaded port so that typing replaces it; otherwise the digits would be added to
    // it.
    port->selectAll();
    QTest::keyClicks(port, "9101");
    auto* mode = dialog->findChild<QComboBox*>("cmbModoSceltaStampante");
    // The sample mode is "socket", so entry 0, "driver", is a real change.
    mode->setCurrentIndex(0);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnChiudi"), Qt::LeftButton);
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());

    // Starts from the samples and alters just the two edited settings, so an unwanted change to
    // one of the other ten fails the comparison.
    QList<TabxRow> expected;
    for (qsizetype index = 0; index < Samples.size(); ++index)
        expected << Global(index + 1, Samples[index].first, Samples[index].second);
    expected[1].testo = "driver";
    expected[4].testo = "9101";
    expected << TabxRow{50, "StampaUbicPortaSocketPredefinita", "utente", 3};
    QCOMPARE(rows(), expected);
}

void DialogTest::cancelAndCloseBoxWriteNothing()
{
    storeSamples();
    const QList<TabxRow> before = rows();
    // Both ways out are tried with a changed text in the box, each in a dialog of its own. close()
    // stands for the window's close box.
    for (const bool closeBox : {false, true}) {
        StartedDialog dialog(argumentFor(databasePath));
        QVERIFY(dialog.isOpen());
        dialog->findChild<QLineEdit*>("edtMagazzinoPredefinito")->setText("cambiato");
        if (closeBox)
            QVERIFY(dialog->close());
        else
            dialog->findChild<QPushButton*>("ButtonAnnullaChiudi")->click();
        // No wait here: neither way starts a save, so the window has to be gone at once.
        QVERIFY(!dialog->isVisible());
        QCOMPARE(rows(), before);
    }
}

// The focus is varied because a list, a button or the row of tabs could handle Esc itself before
// the dialog sees it.
void DialogTest::escapeSavesOnlyWithoutModifiers_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("saves");
    QTest::newRow("edit box") << "edtMagazzinoPredefinito" << int(Qt::NoModifier) << true;
    QTest::newRow("closed list") << "cmbModoSceltaStampante" << int(Qt::NoModifier) << true;
    QTest::newRow("Annulla e Chiudi") << "ButtonAnnullaChiudi" << int(Qt::NoModifier) << true;
    QTest::newRow("Memorizza Chiudi") << "btnChiudi" << int(Qt::NoModifier) << true;
    QTest::newRow("row of tabs") << "PageControlMain" << int(Qt::NoModifier) << true;
    // The keypad flag tells where the key sits and is not a key held down, so it must not stop the
    // save.
    QTest::newRow("keypad Esc") << "edtMagazzinoPredefinito" << int(Qt::KeypadModifier) << true;
    QTest::newRow("Shift+Esc") << "edtMagazzinoPredefinito" << int(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Esc") << "ButtonAnnullaChiudi" << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Esc") << "edtMagazzinoPredefinito" << int(Qt::AltModifier) << false;
}

void DialogTest::escapeSavesOnlyWithoutModifiers()
{
    QFETCH(QString, focused);
    QFETCH(int, modifiers);
    QFETCH(bool, saves);
    storeSamples();
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    // Changed in every row, so that the first row of the table tells whether a save took place.
    dialog->findChild<QLineEdit*>("edtMagazzinoPredefinito")->setText("MAG99");
    QWidget* target = dialog->findChild<QWidget*>(focused);
    target->setFocus();
    QWidget* focus = QApplication::focusWidget();
    // Normally the control itself has the focus. For the tab widget it lands on the tab bar, whose
    // parent is the tab widget, hence the second condition.
    QVERIFY(focus == target || focus->parentWidget() == target);
    QTest::keyClick(focus, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
    // Also reached in the rows where Esc must not save; there it has to return true with no save
    // under way.
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog->isVisible(), !saves);
    QCOMPARE(rows().first().testo, std::optional<QString>(saves ? "MAG99" : "MAG01"));
}

// Pressing a button closes the dialog, so each of the three presses gets a dialog of its own. The
// two that cancel come first, because the table is compared in between and must still hold the
// samples.
void DialogTest::enterAndSpaceActivateOnlyAFocusedButton()
{
    storeSamples();
    const QList<TabxRow> before = rows();
    {
        StartedDialog dialog(argumentFor(databasePath));
        QVERIFY(dialog.isOpen());
        // Both the main Enter key and the one on the keypad are tried, in an edit box and on the
        // closed list. A press that reached a button would close the window.
        for (const char* name : {"edtMagazzinoPredefinito", "cmbModoSceltaStampante"}) {
            auto* control = dialog->findChild<QWidget*>(name);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Return);
            QTest::keyClick(control, Qt::Key_Enter);
            QVERIFY2(dialog->isVisible(), name);
        }
        auto* cancel = dialog->findChild<QPushButton*>("ButtonAnnullaChiudi");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    }
    {
        StartedDialog dialog(argumentFor(databasePath));
        QVERIFY(dialog.isOpen());
        auto* cancel = dialog->findChild<QPushButton*>("ButtonAnnullaChiudi");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Space);
        QVERIFY(!dialog->isVisible());
    }
    // Covers both cancelled dialogs, before the last one saves.
    QCOMPARE(rows(), before);
    {
        StartedDialog dialog(argumentFor(databasePath));
        QVERIFY(dialog.isOpen());
        dialog->findChild<QLineEdit*>("edtMagazzinoPredefinito")->setText("MAG77");
        auto* save = dialog->findChild<QPushButton*>("btnChiudi");
        save->setFocus();
        // This uses the keypad's Enter, where the cancel button above was pressed with the main
        // one.
        QTest::keyClick(save, Qt::Key_Enter);
        QVERIFY(SaveEnded(*dialog));
        QVERIFY(!dialog->isVisible());
    }
    QCOMPARE(rows().first().testo, std::optional<QString>("MAG77"));
}

// On a closed list Esc saves and closes the dialog, as escapeSavesOnlyWithoutModifiers expects.
// Here the open list has to take the key for itself, leaving the window open and the table as it
// was.
void DialogTest::escapeAndEnterOnlyCloseAnOpenList()
{
    storeSamples();
    const QList<TabxRow> before = rows();
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    auto* mode = dialog->findChild<QComboBox*>("cmbModoSceltaStampante");
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        mode->setFocus();
        mode->showPopup();
        QWidget* popup = mode->view();
        // The list may appear and go with a delay, so its state is awaited; a key sent before it
        // is shown would not test the open list.
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClick(popup, key);
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(dialog->isVisible());
    }
    QCOMPARE(rows(), before);
}

// Lets the fourth of the twelve settings fail and checks what stays behind: one report, the three
// settings before it stored, the window open with its texts. Then it corrects the text and saves
// again.
void DialogTest::failedSaveReportsAndKeepsTheDialogOpen()
{
    // The fourth setting, the printer's IP address, is too long for this TESTO.
    const QString narrow = server->createDatabase(
        "narrow.fdb", "CREATE TABLE TABX (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(100), TESTO VARCHAR(12), "
                      "UTENTE INTEGER); GRANT ALL ON TABX TO CORVELLA;");
    auto narrowDatabase = Connect(*server, narrow);
    StartedDialog dialog(argumentFor(narrow));
    QVERIFY(dialog.isOpen());
    dialog->findChild<QLineEdit*>("edtMagazzinoPredefinito")->setText("MAG01");
    auto* ip = dialog->findChild<QLineEdit*>("edtIpStampantePredefinito");
    // 19 characters, for a TESTO that holds 12. The texts of the three settings before it fit, so
    // the failure comes exactly here.
    ip->setText("2001:db8::1234:5678");
    ip->setFocus();
    QTest::keyClick(ip, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].title, QString("Error"));
    QCOMPARE(dialog.reports()[0].text,
             QString("Errore durante il salvataggio automatico:\r\nSalvataggio di \"IP stampante predefinito\" non "
                     "riuscito: le impostazioni precedenti sono state salvate, le successive non sono state "
                     "tentate.\r\nTrying to store a string of length 19 into a field that can only contain 12"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(ip->text(), QString("2001:db8::1234:5678"));
    // Typing goes on where it was: once the window manager gives the dialog back its
    // activation, the focus is back on the box.
    QApplication::setActiveWindow(&*dialog);
    QCOMPARE(QApplication::focusWidget(), ip);
    // The failed save must leave the dialog attached, ready for another try, but without a
    // statement still prepared.
    QCOMPARE(programAttachmentAndStatements(narrow), QString("A=1 S=0"));
    // Each setting is kept on its own, so the failure at the fourth does not undo the first three,
    // and the eight after it are not attempted.
    QCOMPARE(ReadTabx(*narrowDatabase), (QList<TabxRow>{Global(1, "StampaUbicMagazzinoPredefinito", "MAG01"),
                                                        Global(2, "StampaUbicModoSceltaStampante", "driver"),
                                                        Global(3, "StampaUbicDriverStampantePredefinito", "")}));

    // Ten characters, which fit. The first setting is changed as well, to show that the second
    // save starts from the beginning and not from where the first one stopped.
    ip->setText("192.0.2.10");
    dialog->findChild<QLineEdit*>("edtMagazzinoPredefinito")->setText("MAG02");
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    const QList<TabxRow> saved = ReadTabx(*narrowDatabase);
    QCOMPARE(saved.size(), 12);
    // Updated in place: the row from the first save keeps code 1 and no second row appears for it.
    QCOMPARE(saved[0], Global(1, "StampaUbicMagazzinoPredefinito", "MAG02"));
    // The failed attempt left no gap; the fourth setting takes the next code after 3.
    QCOMPARE(saved[3], Global(4, "StampaUbicIpStampantePredefinito", "192.0.2.10"));
}

void DialogTest::refusedCharactersNameTheSettingByItsCaption_data()
{
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("an edit box: its caption and the characters")
        << "edtAggOutletBrenzalSitoUrl"
        << "https://example.org/✓/日本"
        << "Il testo dell'impostazione \"Sito URL\" contiene caratteri non rappresentabili: ✓日本";
    QTest::newRow("the masked password box: its caption, none of its characters")
        << "edtAggOutletBrenzalSitoPasswordApplicazione"
        << "segreto✓日本"
        << "Il testo dell'impostazione \"Sito password applicazione\" contiene caratteri non rappresentabili.";
    QTest::newRow("a pasted zero-width space: its code point and place")
        << "edtAggOutletBrenzalSitoUrl"
        << "https://outlet.example/\u200Baggiorna"
        << "Il testo dell'impostazione \"Sito URL\" contiene caratteri non rappresentabili: U+200B alla posizione 24";
    QTest::newRow("a lone combining accent: its code point and place")
        << "edtAggOutletBrenzalSitoUrl"
        << "https://outlet.example/citta\u0300"
        << "Il testo dell'impostazione \"Sito URL\" contiene caratteri non rappresentabili: U+0300 alla posizione 29";
    QTest::newRow("a control character among visible ones: each as it can be read")
        << "edtAggOutletBrenzalSitoUrl"
        << "https://outlet.example/✓\u0080日本"
        << "Il testo dell'impostazione \"Sito URL\" contiene caratteri non rappresentabili: ✓, U+0080 alla posizione "
           "25, 日本";
    QTest::newRow("the masked password box: no code point or place either")
        << "edtAggOutletBrenzalSitoPasswordApplicazione"
        << "segreto\u200B"
        << "Il testo dell'impostazione \"Sito password applicazione\" contiene caratteri non rappresentabili.";
}

// The settings before the refused one are written, the refused one and those after it not.
void DialogTest::refusedCharactersNameTheSettingByItsCaption()
{
    QFETCH(QString, controlName);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    storeSamples();
    const QList<TabxRow> before = rows();
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    // An accepted change in the first setting, which must be stored even though a later one is
    // refused.
    dialog->findChild<QLineEdit*>("edtMagazzinoPredefinito")->setText("MAG02");
    dialog->findChild<QLineEdit*>(controlName)->setText(typed);
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    // Both boxes lie between the first setting and the last.
    QString caption; // its label's, without the colon
    // Takes the caption from the label tied to the control, so the data rows need not repeat it.
    // chopped(1) drops the colon: "Sito URL:" gives "Sito URL".
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->buddy() == dialog->findChild<QLineEdit*>(controlName))
            caption = label->text().chopped(1);
    // A report text is the box's title, a line break and its message. Comparing the whole list
    // also rules out a second report.
    QCOMPARE(dialog.reportTexts(),
             QStringList{"Error\nErrore durante il salvataggio automatico:\r\nSalvataggio di \"" + caption +
                         "\" non riuscito: le impostazioni precedenti sono state salvate, le successive non sono "
                         "state tentate.\r\n" +
                         message});
    QVERIFY(dialog->isVisible());
    QList<TabxRow> expected = before;
    // The one row that differs. The refused setting keeps its sample, so neither the typed text
    // nor a shortened form of it was stored.
    expected[0].testo = "MAG02";
    QCOMPARE(rows(), expected);
}

void DialogTest::overLongStoredTextIsKeptWhole()
{
    // 23 + 300 = 323 characters, beyond the 255 the box takes from the operator. Loading must not
    // cut it, or the next save would lose the end.
    const QString longUrl = "https://outlet.example/" + QString(300, u'a');
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'AggOutletBrenzalSitoUrl', '" + longUrl + "', NULL)"});
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    auto* url = dialog->findChild<QLineEdit*>("edtAggOutletBrenzalSitoUrl");
    QCOMPARE(url->text(), longUrl);
    dialog->findChild<QTabWidget*>("PageControlMain")->setCurrentIndex(2);
    url->setFocus();
    url->end(false);
    QTest::keyClicks(url, "zz"); // cannot grow past what it holds
    QCOMPARE(url->text(), longUrl);
    // One character erased makes room for exactly one: 322 + 1 = 323. The limit stays at the
    // stored length and does not drop to 255 while the text is longer than that.
    QTest::keyClick(url, Qt::Key_Backspace);
    QTest::keyClicks(url, "b");
    QCOMPARE(url->text(), longUrl.chopped(1) + "b");
    // Puts the original last letter back, so the saved row can be compared with the stored text.
    QTest::keyClick(url, Qt::Key_Backspace);
    QTest::keyClicks(url, "a");
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(rows().first(), Global(1, "AggOutletBrenzalSitoUrl", longUrl));
}

// The box takes 255 characters, or the length of the loaded text while that is longer. An
// insertion is cut to the room left and not refused as a whole.
void DialogTest::pasteAndDropInsertWhatFits_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<int>("erased"); // Backspaces before the insertion
    QTest::addColumn<bool>("drop");  // or paste with the keyboard
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    // 23 + 277 = 300 characters, 45 more than an empty box takes.
    const QString url300 = "https://outlet.example/" + QString(277, u'u');
    const QString x = "x";
    QTest::newRow("paste 300 into the empty box") << "" << 0 << false << url300 << url300.left(255);
    QTest::newRow("drop 300 into the empty box") << "" << 0 << true << url300 << url300.left(255);
    QTest::newRow("drop after a short text") << "abc" << 0 << true << url300 << "abc" + url300.left(252);
    // 255 - 250 leaves room for five of the nine characters.
    QTest::newRow("paste near the limit") << x.repeated(250) << 0 << false << "123456789" << x.repeated(250) + "12345";
    QTest::newRow("paste at the limit") << x.repeated(255) << 0 << false << "123" << x.repeated(255);
    // The text is already as long as its raised limit of 300, so nothing goes in.
    QTest::newRow("paste into a longer loaded text") << x.repeated(300) << 0 << false << "123" << x.repeated(300);
    QTest::newRow("paste into a longer loaded text after erasing")
        << x.repeated(300) << 10 << false << QString(20, u'b') << x.repeated(290) + QString(10, u'b');
    // QString counts UTF-16 units and the emoji takes two, but one is free at 254. Neither half
    // goes in, and the "y" behind it is not moved up into the free place.
    QTest::newRow("half a surrogate pair never enters")
        << x.repeated(254) << 0 << false << QString("\U0001F600y") << x.repeated(254);
}

void DialogTest::pasteAndDropInsertWhatFits()
{
    QFETCH(QString, loaded);
    QFETCH(int, erased);
    QFETCH(bool, drop);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'AggOutletBrenzalSitoUrl', '" + loaded + "', NULL)"});
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    auto* url = dialog->findChild<QLineEdit*>("edtAggOutletBrenzalSitoUrl");
    QCOMPARE(url->text(), loaded);
    dialog->findChild<QTabWidget*>("PageControlMain")->setCurrentIndex(2);
    url->setFocus();
    // Puts the cursor at the end without selecting, so that Backspace and paste act on the end of
    // the text.
    url->end(false);
    for (int count = 0; count < erased; ++count)
        QTest::keyClick(url, Qt::Key_Backspace);

    if (drop) {
        // What a drag from another program delivers: enter, move, then the drop, at
        // the box's right end.
        QMimeData data;
        // The drop events below hold a pointer to this object and do not own it, so it has to
        // outlive all three.
        data.setText(inserted);
        // The drop goes in at the pointer, not at the cursor; a point near the right edge stands
        // for the end of the text.
        const QPoint end(url->width() - 2, url->height() / 2);
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(url, &enter);
        QDragMoveEvent move(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(url, &move);
        QDropEvent dropped(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(url, &dropped);
    } else {
        // Goes through the system clipboard and the platform's paste keys, the way an operator
        // would do it, and not through QLineEdit::insert.
        QApplication::clipboard()->setText(inserted);
        QTest::keySequence(url, QKeySequence::Paste);
    }

    QCOMPARE(url->text(), expected);
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    // The address row was stored with code 1 and keeps it, so it comes first although other
    // settings are saved before it. The rows added by the save get higher codes.
    QCOMPARE(rows().first(), Global(1, "AggOutletBrenzalSitoUrl", expected));
}

// Where the raised limit ends: once the text is down to 255 characters or is replaced, the
// ordinary limit holds again, and it cannot grow back to 300.
void DialogTest::overLongStoredTextLiftsTheLimitOnlyForItself_data()
{
    QTest::addColumn<int>("erased"); // Backspaces at the end first; -1: all of it selected
    QTest::addColumn<bool>("paste"); // or type
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    const QString x = "x";
    const QString n = "n";
    // The stored text is 300 characters; the box takes 255.
    QTest::newRow("typing over all of it") << -1 << false << n.repeated(290) << n.repeated(255);
    // 290 characters would fit under the old 300, but with the stored text gone only 255 are
    // taken.
    QTest::newRow("pasting over all of it") << -1 << true << n.repeated(290) << n.repeated(255);
    // 300 - 45 = 255: the box is exactly full at its ordinary limit, so "abc" stays out.
    QTest::newRow("typing once erased to the limit") << 45 << false << "abc" << x.repeated(255);
    QTest::newRow("pasting once erased to the limit") << 45 << true << "abc" << x.repeated(255);
    // 300 - 46 = 254 leaves one place, which "a" takes.
    QTest::newRow("typing once erased below the limit") << 46 << false << "abc" << x.repeated(254) + "a";
    // 300 - 10 = 290 is still above 255, so the limit remains 300 and ten of the twelve letters go
    // in.
    QTest::newRow("typing while still longer") << 10 << false << "abcdefghijkl" << x.repeated(290) + "abcdefghij";
}

void DialogTest::overLongStoredTextLiftsTheLimitOnlyForItself()
{
    QFETCH(int, erased);
    QFETCH(bool, paste);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'AggOutletBrenzalSitoUrl', '" + QString(300, u'x') + "', NULL)"});
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    auto* url = dialog->findChild<QLineEdit*>("edtAggOutletBrenzalSitoUrl");
    dialog->findChild<QTabWidget*>("PageControlMain")->setCurrentIndex(2);
    url->setFocus();
    url->end(false);
    // With -1 the loop below does not run; the selection is then replaced by what is typed or
    // pasted.
    if (erased < 0)
        QTest::keySequence(url, QKeySequence::SelectAll);
    for (int count = 0; count < erased; ++count)
        QTest::keyClick(url, Qt::Key_Backspace);
    if (paste) {
        QApplication::clipboard()->setText(inserted);
        QTest::keySequence(url, QKeySequence::Paste);
    } else {
        QTest::keyClicks(url, inserted);
    }
    // Checks the box alone; nothing is saved in this test.
    QCOMPARE(url->text(), expected);
}

// An empty inserted text means that nothing is pasted at all, which checks that loading and saving
// leave a stored CR LF as it is.
void DialogTest::pasteStopsAtTheFirstLineBreak_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("drop"); // or paste with the keyboard
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    const QString twoLines = "riga 1\r\nriga 2";
    QTest::newRow("a spreadsheet's cell, ending in CR LF") << "" << false << "192.168.1.5\r\n"
                                                           << "192.168.1.5";
    QTest::newRow("two lines") << "" << false << "AB\nCD"
                               << "AB";
    // Nothing stands before the line break, so the insertion is empty, yet it still replaces the
    // selected text: the box ends up empty.
    QTest::newRow("a line break first, over the selection, which goes") << "10.0.0.1" << false << "\r\n9"
                                                                        << "";
    QTest::newRow("dropped") << "" << true << "AB\rCD"
                             << "AB";
    QTest::newRow("a stored text with CR LF, left alone") << twoLines << false << "" << twoLines;
    // The "!" goes in at the end and its own CR LF is dropped, while the one already inside the
    // stored text stays.
    QTest::newRow("into a stored text with CR LF, which keeps it") << twoLines << false << "!\r\n" << twoLines + "!";
}

// As a Windows edit box does: what is pasted goes in up to its first line break, CR
// or LF. A stored text that holds line breaks shows them and keeps them.
void DialogTest::pasteStopsAtTheFirstLineBreak()
{
    QFETCH(QString, stored);
    QFETCH(bool, drop);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    // Without a stored text no row is inserted, so the box loads empty from a setting that is not
    // in the table.
    if (!stored.isEmpty())
        ExecSql(*database, {"INSERT INTO TABX VALUES (1, 'StampaUbicIpStampantePredefinito', '" + stored + "', NULL)"});
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    auto* address = dialog->findChild<QLineEdit*>("edtIpStampantePredefinito");
    QCOMPARE(address->text(), stored);
    address->setFocus();
    // A stored text with line breaks is to be kept, so the insertion goes to its end. Otherwise
    // all of it is selected and the insertion replaces it.
    if (stored.contains(u'\n'))
        address->end(false);
    else
        address->selectAll();
    if (drop) {
        QMimeData data;
        data.setText(inserted);
        const QPoint end(address->width() - 2, address->height() / 2);
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(address, &enter);
        QDragMoveEvent move(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(address, &move);
        QDropEvent dropped(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(address, &dropped);
    } else if (!inserted.isEmpty()) {
        QApplication::clipboard()->setText(inserted);
        // Makes sure the clipboard hands the line breaks on unchanged; if it did not, the box
        // would pass without having cut anything.
        QCOMPARE(QApplication::clipboard()->text(), inserted);
        QTest::keySequence(address, QKeySequence::Paste);
    }
    QCOMPARE(address->text(), expected);
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reportTexts(), QStringList());
    const QList<TabxRow> saved = rows();
    // Searched by name, as the code varies: 1 if the test stored the row, 4 if the save inserted
    // it into an empty table.
    const auto found = std::find_if(saved.begin(), saved.end(),
                                    [](const TabxRow& row) { return row.nome == "StampaUbicIpStampantePredefinito"; });
    QVERIFY(found != saved.end());
    QCOMPARE(found->testo, std::optional<QString>(expected));
}

// Counts the operator's attachments before, during and after a dialog. The test's own connection
// is open all along under another user, so it does not enter the count.
void DialogTest::closingTheDialogDetachesFromTheServer()
{
    const QString count = "SELECT 'N=' || COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = 'CORVELLA';";
    // Also shows that the dialogs of the tests before this one have all detached.
    QVERIFY(server->querySql(databasePath, count).contains("N=0"));
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    QVERIFY(server->querySql(databasePath, count).contains("N=1"));
    dialog->close();
    // The count comes after the destruction, because closing the window need not detach:
    // noStatementStaysPreparedAfterLoadOrSave still finds one attachment once its window is gone.
    dialog.destroy();
    QVERIFY(server->querySql(databasePath, count).contains("N=0"));
    QCOMPARE(rows(), QList<TabxRow>{});
}

// "A=1 S=0" is asked for at both points, so the attachment has to be there while its statement
// count is zero; a dialog that had detached would give "A=0 S=0" and fail.
void DialogTest::noStatementStaysPreparedAfterLoadOrSave()
{
    // A statement left prepared would keep other programs from altering TABX while
    // the dialog waits for the operator.
    storeSamples();
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    QCOMPARE(programAttachmentAndStatements(databasePath), QString("A=1 S=0"));
    dialog->findChild<QLineEdit*>("edtMagazzinoPredefinito")->setText("MAG09");
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
    // The window is closed but the dialog object still exists, so it is still attached.
    QCOMPARE(programAttachmentAndStatements(databasePath), QString("A=1 S=0"));
    QCOMPARE(rows().first(), Global(1, "StampaUbicMagazzinoPredefinito", "MAG09"));
}

// Looks at the argument bytes the dialog was started with. The password must have been overwritten
// by x's, one for each of its ten characters, with the name before it left readable.
void DialogTest::passwordLeavesTheArgumentMemory()
{
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    QVERIFY(!dialog.arguments().first().contains(OperatorPassword.toLatin1()));
    QVERIFY(dialog.arguments().first().contains("DBpassword xxxxxxxxxx"));
}

// Asks the server how the dialog's attachment was made, from the test's own connection while the
// dialog is open.
void DialogTest::attachesWithCharacterSetNoneAndNoRole()
{
    StartedDialog dialog(argumentFor(databasePath));
    QVERIFY(dialog.isOpen());
    const QString attachment = "FROM MON$ATTACHMENTS WHERE MON$USER = 'CORVELLA'";
    // Makes sure there is exactly one attachment, so that the single values read below belong to
    // the dialog.
    QCOMPARE(QueryScalar<qint64>(*database, "SELECT COUNT(*) AS V " + attachment), std::optional<qint64>(1));
    // Character set 0 is NONE.
    QCOMPARE(QueryScalar<qint64>(*database, "SELECT MON$CHARACTER_SET_ID AS V " + attachment),
             std::optional<qint64>(0));
    // TRIM takes off the blanks that pad the role name. "NONE" is what the server gives for an
    // attachment without a role.
    QCOMPARE(QueryScalar<QString>(*database, "SELECT TRIM(MON$ROLE) AS V " + attachment),
             std::optional<QString>("NONE"));
}

void DialogTest::loadsAndSavesOnOtherDatabases_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("dialect");
    // Statements are prepared in the database's own, lower dialect.
    QTest::newRow("dialect 1") << "dialetto1.fdb" << 1;
    // The alias reaches the server as given, its inner spaces kept.
    QTest::newRow("a path with inner spaces") << "dati con  spazi interni.fdb" << 3;
}

// Each row builds a database of its own and runs the whole path on it: attach, load, edit, save.
void DialogTest::loadsAndSavesOnOtherDatabases()
{
    QFETCH(QString, fileName);
    QFETCH(int, dialect);
    const QString path =
        server->createDatabase(fileName, RecommendedSchema() + "GRANT ALL ON TABX TO CORVELLA;", dialect);
    auto other = Connect(*server, path);
    // Confirms that the database really has the dialect asked for; otherwise the first row would
    // prove nothing about dialect 1.
    QCOMPARE(QueryScalar<qint64>(*other, "SELECT MON$SQL_DIALECT AS V FROM MON$DATABASE"),
             std::optional<qint64>(dialect));
    // The mode is stored in capitals, to be shown and saved as "socket". The other ten settings
    // have no row yet.
    ExecSql(*other, {"INSERT INTO TABX VALUES (1, 'StampaUbicMagazzinoPredefinito', 'MAG01', NULL)",
                     "INSERT INTO TABX VALUES (2, 'StampaUbicModoSceltaStampante', 'SOCKET', NULL)"});

    StartedDialog dialog(argumentFor(path));
    QVERIFY(dialog.isOpen());
    // The name the server holds for the attachment has to equal the path, so two spaces in a row
    // that shrank to one on the way would be noticed.
    QCOMPARE(QueryScalar<QString>(*other, "SELECT MON$ATTACHMENT_NAME AS V FROM MON$ATTACHMENTS "
                                          "WHERE MON$USER = 'CORVELLA'"),
             std::optional<QString>(path));
    QCOMPARE(dialog->findChild<QLineEdit*>("edtMagazzinoPredefinito")->text(), QString("MAG01"));
    QCOMPARE(dialog->findChild<QComboBox*>("cmbModoSceltaStampante")->currentText(), QString("socket"));
    dialog->findChild<QLineEdit*>("edtMagazzinoPredefinito")->setText("MAG02");
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());

    // The two stored rows are updated under their codes 1 and 2, and the ten others are inserted
    // with 3 to 12, which puts the last setting at code 12.
    const QList<TabxRow> saved = ReadTabx(*other);
    QCOMPARE(saved.size(), 12);
    QCOMPARE(saved[0], Global(1, "StampaUbicMagazzinoPredefinito", "MAG02"));
    QCOMPARE(saved[1], Global(2, "StampaUbicModoSceltaStampante", "socket"));
    QCOMPARE(saved[11], Global(12, "AggOutletBrenzalSitoPaginaIdEn", ""));
}

// Creates a QApplication before running the tests, which widgets, focus and clipboard all need.
QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
