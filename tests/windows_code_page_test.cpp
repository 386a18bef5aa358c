// Windows only: texts crossing to the database in a Windows code page, by Windows' own
// tables. Each code page's letters survive encoding and decoding as the bytes the
// code page gives them; a character without bytes of its own is refused, where a
// best-fit conversion would have written a look-alike or the default character. And
// the code page in force is the ANSI code page the program started with.

#include "common/Exception.h"
#include "ibx/CodePage.h"
#include "ibx/EIBError.h"
#include "ibx/Windows1252.h"
#include "ibx/WindowsCodePage.h"

#include <QTest>

#include <windows.h>

class WindowsCodePageTest : public QObject {
    Q_OBJECT

private slots:
    void lettersTravelAsTheCodePagesBytes_data();
    void lettersTravelAsTheCodePagesBytes();
    void refusesWhatACodePageLacks_data();
    void refusesWhatACodePageLacks();
    void windows1252IsTheProjectsOwnTable();
    void theCodePageInForceIsTheAnsiCodePage();
};

void WindowsCodePageTest::lettersTravelAsTheCodePagesBytes_data()
{
    QTest::addColumn<unsigned>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("1250 Polish") << 1250u << QString("Łódź €") << QByteArray::fromHex("a3f3649f2080");
    QTest::newRow("1252 Italian") << 1252u << QString("città €5") << QByteArray::fromHex("63697474e0208035");
    QTest::newRow("1251 Russian") << 1251u << QString("Привет") << QByteArray::fromHex("cff0e8e2e5f2");
    QTest::newRow("932 Japanese, two bytes a letter")
        << 932u << QString("日本 ok") << QByteArray::fromHex("93fa967b206f6b");
    QTest::newRow("65001 UTF-8") << 65001u << QString("Łódź € 😀") << QString("Łódź € 😀").toUtf8();
    QTest::newRow("empty") << 1250u << QString() << QByteArray();
}

void WindowsCodePageTest::lettersTravelAsTheCodePagesBytes()
{
    QFETCH(unsigned, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ibx::WindowsCodePage::unrepresentableCharacters(codePage, text), QString());
    QCOMPARE(ibx::WindowsCodePage::encode(codePage, text), bytes);
    QCOMPARE(ibx::WindowsCodePage::decode(codePage, bytes), text);
}

void WindowsCodePageTest::refusesWhatACodePageLacks_data()
{
    QTest::addColumn<unsigned>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("named");
    // A best-fit conversion would write "L", "a" and "?" for them.
    QTest::newRow("1252 lacks Ł") << 1252u << QString("Łodz") << QString("Ł") << QString("Ł");
    QTest::newRow("1250 lacks ã and ✓") << 1250u << QString("São ✓ Łódź ã") << QString("ã✓") << QString("ã✓");
    QTest::newRow("1251 lacks è") << 1251u << QString("caffè") << QString("è") << QString("è");
    QTest::newRow("932 lacks Ł") << 932u << QString("日本 Ł") << QString("Ł") << QString("Ł");
    QTest::newRow("1250 lacks a lone combining accent, named by its code point")
        << 1250u << QString("Lodz\u0301") << QString("\u0301") << QString("U+0301 alla posizione 5");
    QTest::newRow("UTF-8 lacks an unpaired surrogate")
        << 65001u << QString(QChar(0xD800)) + "x" << QString(QChar(0xD800)) << QString("U+D800 alla posizione 1");
}

void WindowsCodePageTest::refusesWhatACodePageLacks()
{
    QFETCH(unsigned, codePage);
    QFETCH(QString, text);
    QFETCH(QString, refused);
    QFETCH(QString, named);
    QCOMPARE(ibx::WindowsCodePage::unrepresentableCharacters(codePage, text), refused);
    try {
        ibx::WindowsCodePage::encode(codePage, text);
        QFAIL("encoded");
    } catch (const ibx::EIBError& failure) {
        QCOMPARE(FailureMessage(failure),
                 QString("Il testo contiene caratteri non rappresentabili nella tabella codici %1: %2")
                     .arg(codePage)
                     .arg(named));
    }
}

void WindowsCodePageTest::windows1252IsTheProjectsOwnTable()
{
    // Windows' code page 1252 and the table a platform without code pages uses agree
    // on every byte, the five the code page leaves undefined included.
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    QCOMPARE(ibx::WindowsCodePage::decode(1252, all), ibx::Windows1252::decode(all));
    QCOMPARE(ibx::WindowsCodePage::encode(1252, ibx::Windows1252::decode(all)), all);
}

void WindowsCodePageTest::theCodePageInForceIsTheAnsiCodePage()
{
    QCOMPARE(ibx::CodePage::number(), static_cast<unsigned>(GetACP()));
    QCOMPARE(ibx::CodePage::encode("abc"), QByteArray("abc"));
}

QTEST_APPLESS_MAIN(WindowsCodePageTest)
#include "windows_code_page_test.moc"
