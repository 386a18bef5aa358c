// Qt's own texts as the program installs them (app/QtTranslation): Italian, from the
// translation Debian's qt6-translations-l10n ships, on the real dialog's edit boxes
// against an empty TABX on the private server; the error report keeps its "Error" and
// "OK". Offscreen, with the program's own source for the translation.

#include "support/FirebirdServer.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"

#include "app/QtTranslation.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// What a menu item says, without its mnemonic's mark and its shortcut.
QStringList ItemTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0).remove(u'&');
    return texts;
}

} // namespace

class QtTextsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void editBoxMenuIsItalian_data();
    void editBoxMenuIsItalian();
    void reportKeepsErrorAndOk();

private:
    std::unique_ptr<TQtTranslation> translation;
    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
};

void QtTextsTest::initTestCase()
{
    translation = std::make_unique<TQtTranslation>();
    QVERIFY2(translation->loaded(), qPrintable("no qtbase_it.qm in " + QtTranslationsFolder()));
    server = std::make_unique<FirebirdServer>();
    databasePath = server->createDatabase("qt-texts.fdb", RecommendedSchema());
}

void QtTextsTest::cleanupTestCase()
{
    server.reset();
    translation.reset();
}

void QtTextsTest::editBoxMenuIsItalian_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("an edit box") << "edtMagazzinoPredefinito";
    QTest::newRow("the masked password box") << "edtAggOutletBrenzalSitoPasswordApplicazione";
}

// The menu a right click opens, as the box itself opens it.
void QtTextsTest::editBoxMenuIsItalian()
{
    QFETCH(QString, control);
    StartedDialog dialog(HostArgument(server->server(), databasePath, "SYSDBA", server->password()));
    QVERIFY(dialog.isOpen());
    auto* box = dialog->findChild<QLineEdit*>(control);
    QVERIFY(box);
    box->window()->activateWindow();
    QContextMenuEvent click(QContextMenuEvent::Mouse, box->rect().center(), box->mapToGlobal(box->rect().center()));
    QApplication::sendEvent(box, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(ItemTexts(*menu),
             (QStringList{"Annulla", "Rifai", "Taglia", "Copia", "Incolla", "Elimina", "Seleziona tutto"}));
    menu->close();
}

// A start without arguments ends in the usage report.
void QtTextsTest::reportKeepsErrorAndOk()
{
    StartedDialog dialog(QString{});
    QCOMPARE(dialog.reports().size(), 1);
    QCOMPARE(dialog.reports()[0].title, QString("Error"));
    QCOMPARE(dialog.reports()[0].buttons, QStringList{"OK"});
}

QTEST_MAIN(QtTextsTest)
#include "qt_texts_test.moc"
