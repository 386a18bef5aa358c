// The icon the program gives its windows: every size rendered at build time is in the
// program, is what a shown window carries, and is a real picture at that size. No
// database is involved.

#include "dialog/WindowIcon.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

class WindowIconTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowCarriesEverySize_data();
    void windowCarriesEverySize();
    void pictureInTheDocumentsIsTheBuiltOne();
};

namespace {

// The sizes the build renders ("16,20,…").
QList<int> builtSizes()
{
    QList<int> sizes;
    for (const QString& size : QStringLiteral(CORVELLA_WINDOW_ICON_SIZES).split(u','))
        sizes.append(size.toInt());
    return sizes;
}

} // namespace

void WindowIconTest::initTestCase()
{
    QApplication::setWindowIcon(CorvellaWindowIcon());
}

void WindowIconTest::windowCarriesEverySize_data()
{
    QTest::addColumn<int>("size");
    for (int size : builtSizes())
        QTest::newRow(qPrintable(QStringLiteral("%1 px").arg(size))) << size;
}

void WindowIconTest::windowCarriesEverySize()
{
    QFETCH(int, size);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QIcon icon = window.windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY2(
        icon.availableSizes().contains(QSize(size, size)),
        qPrintable(QStringLiteral("sizes held: %1").arg(QDebug::toString(icon.availableSizes()).replace(u'\n', u' '))));
    QCOMPARE(icon.availableSizes().size(), builtSizes().size());

    // Drawn at that size, not scaled from another: the file of that size, pixel for pixel.
    const QImage drawn =
        icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage rendered = QImage(QStringLiteral(":/icons/corvella-%1.png").arg(size))
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(drawn.size(), QSize(size, size));
    QCOMPARE(drawn, rendered);
    // A rounded square: the corner shows through, the middle is covered.
    QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(drawn.pixel(size / 2, size / 2)), 255);
}

void WindowIconTest::pictureInTheDocumentsIsTheBuiltOne()
{
    // The README and docs/windows.md show docs/icon.png; it must not drift from the drawing.
    const QImage documented = QImage(QStringLiteral(CORVELLA_SOURCE_DIR "/docs/icon.png"));
    QVERIFY(!documented.isNull());
    const int size = documented.width();
    QVERIFY2(builtSizes().contains(size), qPrintable(QStringLiteral("docs/icon.png is %1 px wide").arg(size)));
    QCOMPARE(documented.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             QImage(QStringLiteral(":/icons/corvella-%1.png").arg(size))
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QTEST_MAIN(WindowIconTest)
#include "window_icon_test.moc"
