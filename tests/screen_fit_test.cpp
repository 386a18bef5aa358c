// The program's windows on the screen it is given (the offscreen platform's screen,
// sized by a configuration file: CTest runs this at 640 x 480 and at 1280 x 1024): the
// start's progress window with a 305-character alias, the error reports of a start
// with that alias and of a save that a trigger refuses with a 900-character message,
// and the dialog with its busy line, each within the screen's free area with its
// buttons there too, its whole text reaching a screen reader.

#include "support/AwaitedSave.h"
#include "support/CatalogueControls.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/LinkProxy.h"
#include "support/ModalReports.h"
#include "support/ProgramArguments.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"
#include "support/Waits.h"

#include "dialog/ErrorReport.h"
#include "dialog/SettingsCatalogue.h"
#include "dialog/UMain.h"
#include "dialog/WaitIndicator.h"
#include "storage/WaitTimings.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype Settings = qsizetype(SettingsCatalogue.size());
constexpr qsizetype HeldSetting = 4;
constexpr qsizetype RefusedSetting = 8; // "Sito utente"
const QString Refused = "provoca";
constexpr int Patience = 60'000;

// `length` characters of `words` run together, with nothing a line may break at.
QString unbroken(const QString& words, qsizetype length)
{
    QString text;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

// 305 characters: a path the server does not have.
QString longAlias()
{
    return "/srv/" + unbroken("ArchivioDelMagazzinoLontano", 296) + ".fdb";
}

// 900 characters.
QString longMessage()
{
    return unbroken("IlTriggerDelMagazzinoRifiutaQuestoTesto", 900);
}

QString triggerRefusing()
{
    return QString(R"(
CREATE EXCEPTION E_LUNGA '%1';
SET TERM ^;
CREATE TRIGGER TABX_RIFIUTA FOR TABX BEFORE UPDATE OR INSERT AS
BEGIN
  IF (NEW.TESTO = '%2') THEN EXCEPTION E_LUNGA;
END^
SET TERM ;^
)")
        .arg(longMessage(), Refused);
}

// Not the first failure of a check: where the window and what sticks out.
QString describe(const QWidget& widget, const QRect& rect)
{
    return QString("%1 at %2,%3 %4x%5 on a free area of %6x%7")
        .arg(widget.objectName())
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(QGuiApplication::primaryScreen()->availableGeometry().width())
        .arg(QGuiApplication::primaryScreen()->availableGeometry().height());
}

// The window, frame included, inside the screen's free area, and every button it
// shows inside both.
bool insideTheScreen(const QWidget& window, QString& why)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (!area.contains(window.frameGeometry())) {
        why = describe(window, window.frameGeometry());
        return false;
    }
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible())
            continue;
        const QRect rect(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (!area.contains(rect) || !window.geometry().contains(rect)) {
            why = "the button " + button->text() + ": " + describe(*button, rect);
            return false;
        }
    }
    return true;
}

// The widest line of the text as the view has laid it out (what it shows, and what it
// has laid out for scrolling to); past any width when it has laid out nothing.
int widestLine(const QTextEdit& view)
{
    qreal widest = -1;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        if (const QTextLayout* layout = block.layout())
            for (int line = 0; line < layout->lineCount(); ++line)
                widest = std::max(widest, layout->lineAt(line).naturalTextWidth());
    return widest < 0 ? QWIDGETSIZE_MAX : int(std::ceil(widest));
}

// All of the text can be seen: it fits its view, or the view scrolls through it.
bool wholeTextReachable(const QTextEdit& view)
{
    return view.verticalScrollBar()->maximum() == 0 || view.verticalScrollBar()->isVisible();
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void progressWindowElidesALongAlias();
    void startReportWrapsALongAlias();
    void saveReportWrapsALongServerText();
    void dialogAndBusyLineStayOnTheScreen();
    void aReportTallerThanTheScreenScrolls();
    void aWrappedWaitTextIsElidedWithinItsLines();

private:
    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
};

void ScreenFitTest::initTestCase()
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    qInfo("screen %dx%d", screen.width(), screen.height());
    server = std::make_unique<FirebirdServer>();
    QString rows = RecommendedSchema() + triggerRefusing();
    for (qsizetype index = 0; index < Settings; ++index)
        rows += QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL);\n")
                    .arg(index + 1)
                    .arg(settingName(index), oldText(index));
    databasePath = server->createDatabase("schermo.fdb", rows + "COMMIT;\n");
}

void ScreenFitTest::cleanupTestCase()
{
    server.reset();
}

void ScreenFitTest::cleanup()
{
    ModalReports::inspection = nullptr;
}

void ScreenFitTest::progressWindowElidesALongAlias()
{
    auto proxy = std::make_unique<TLinkProxy>(quint16(server->port()));
    proxy->stall(); // the start waits at the attach, and its window shows
    const QString relay = proxy->server();
    const QString alias = longAlias();
    const QString text = QString("Connessione a %1:%2 in corso…").arg(relay, alias);
    ProgramArguments arguments(HostArgument(relay, alias, "SYSDBA", server->password()));
    ModalReports reports;
    QString checked;
    const OnProgress progress([&](QWidget* window) {
        QString why;
        if (!insideTheScreen(*window, why))
            checked = why;
        else if (!window->findChild<QPushButton*>("btnAnnulla")->isVisible())
            checked = "no Annulla";
        else if (window->accessibleDescription() != text)
            checked = "described as " + window->accessibleDescription();
        else if (window->findChild<QLabel*>("lblStato")->accessibleName() != text)
            checked = "the label named " + window->findChild<QLabel*>("lblStato")->accessibleName();
        else
            checked = "inside";
        window->findChild<QPushButton*>("btnAnnulla")->click();
    });
    {
        TfrmMain dialog(arguments.arguments());
        QVERIFY(progress.seen());
        QVERIFY(dialog.startAbandoned());
        proxy.reset(); // closing the link lets the attach end
    }
    QCOMPARE(checked, QString("inside"));
    // Elided in the middle: what it waits for, the server, and the alias's end show.
    const QString shown = progress.text();
    QVERIFY2(shown.startsWith("Connessione a " + relay + ":/srv/ArchivioDel"), qPrintable(shown));
    QVERIFY2(shown.endsWith(".fdb in corso…"), qPrintable(shown));
    QVERIFY2(shown.contains(u'…') && shown.size() < text.size(), qPrintable(shown));
    QVERIFY(reports.reports.isEmpty());
}

void ScreenFitTest::startReportWrapsALongAlias()
{
    QString checked;
    ModalReports::inspection = [&checked](QMessageBox& box) {
        QString why;
        checked = insideTheScreen(box, why) ? "inside" : why;
    };
    StartedDialog dialog(HostArgument(server->server(), longAlias(), "SYSDBA", server->password()));
    QCOMPARE(dialog.reports().size(), 1);
    QVERIFY2(dialog.reports()[0].text.contains(longAlias()), qPrintable(dialog.reports()[0].text));
    QCOMPARE(checked, QString("inside"));
}

void ScreenFitTest::saveReportWrapsALongServerText()
{
    QString checked;
    QString shownText;
    ModalReports::inspection = [&](QMessageBox& box) {
        QString why;
        const auto* text = box.findChild<QTextEdit*>("txtTesto");
        if (!insideTheScreen(box, why))
            checked = why;
        else if (!text || widestLine(*text) > text->viewport()->width())
            checked = "the text is not wrapped within its box";
        else if (!wholeTextReachable(*text))
            checked = "some of the text cannot be reached";
        else
            checked = "inside";
        shownText = text ? text->toPlainText() : QString();
    };
    StartedDialog dialog(HostArgument(server->server(), databasePath, "SYSDBA", server->password()));
    QVERIFY(dialog.isOpen());
    qobject_cast<QLineEdit*>(control(*dialog, RefusedSetting))->setText(Refused);
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reports().size(), 1);
    const QString report = dialog.reports()[0].text;
    QVERIFY2(report.startsWith("Errore durante il salvataggio automatico:\r\n"), qPrintable(report));
    QVERIFY2(report.contains(longMessage()), qPrintable(report));
    QCOMPARE(checked, QString("inside"));
    QCOMPARE(shownText, QString(report).replace("\r\n", "\n"));
    QVERIFY(dialog->isVisible());
}

void ScreenFitTest::dialogAndBusyLineStayOnTheScreen()
{
    StartedDialog dialog(HostArgument(server->server(), databasePath, "SYSDBA", server->password()));
    QVERIFY(dialog.isOpen());
    QString why;
    QVERIFY2(insideTheScreen(*dialog, why), qPrintable(why));
    HeldRow held(*server, databasePath, HeldSetting);
    QTest::keyClick(&*dialog, Qt::Key_Escape);
    auto* busyLine = dialog->findChild<QWidget*>("PanelSalvataggio");
    QTRY_VERIFY_WITH_TIMEOUT(busyLine->isVisible(), Patience);
    auto* text = dialog->findChild<QLabel*>("lblSalvataggio");
    QTRY_VERIFY_WITH_TIMEOUT(text->text().contains("Porta per socket predefinita"), Patience);
    QVERIFY2(insideTheScreen(*dialog, why), qPrintable(why));
    const QRect line(busyLine->mapTo(&*dialog, QPoint(0, 0)), busyLine->size());
    QVERIFY(dialog->rect().contains(line));
    const QRect needed =
        text->fontMetrics().boundingRect(QRect(0, 0, text->width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, text->text());
    QVERIFY2(needed.width() <= text->width() && needed.height() <= text->height(), qPrintable(text->text()));
    held.release();
    QVERIFY(SaveEnded(*dialog));
    QVERIFY(!dialog->isVisible());
}

void ScreenFitTest::aReportTallerThanTheScreenScrolls()
{
    const QString message = unbroken("UnTestoCheNessunoSchermoContiene", 12'000);
    QString checked;
    ModalReports::inspection = [&](QMessageBox& box) {
        QString why;
        const auto* text = box.findChild<QTextEdit*>("txtTesto");
        if (!insideTheScreen(box, why))
            checked = why;
        else if (!text || text->verticalScrollBar()->maximum() == 0 || !text->verticalScrollBar()->isVisible())
            checked = "the text does not scroll";
        else
            checked = "inside, scrolling";
    };
    ModalReports reports;
    ShowErrorReport("Errore durante il salvataggio automatico:", message);
    QCOMPARE(reports.reports.size(), 1);
    QCOMPARE(reports.reports[0].text, "Errore durante il salvataggio automatico:\r\n" + message);
    QCOMPARE(checked, QString("inside, scrolling"));
}

// As the busy line holds its text: two lines in a box of their own.
void ScreenFitTest::aWrappedWaitTextIsElidedWithinItsLines()
{
    QWidget panel;
    auto* wait = new TWaitIndicator("Prova", TWaitTimings().showSecondsFrom, &panel);
    QLabel* label = wait->label();
    label->setWordWrap(true);
    label->setFixedHeight(2 * label->fontMetrics().lineSpacing());
    wait->setGeometry(0, 0, 220, label->height() + 6);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QString text = "Riconnessione a " + longAlias() + " in corso…";
    wait->begin(text);
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), QWIDGETSIZE_MAX),
                                                           Qt::TextWordWrap, label->text());
    QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(), qPrintable(label->text()));
    QVERIFY2(label->text().startsWith("Riconnessione a /srv/") && label->text().endsWith(".fdb in corso…"),
             qPrintable(label->text()));
    QCOMPARE(label->accessibleName(), text);
    QCOMPARE(wait->bar()->accessibleName(), text);
}

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
