// The code page texts cross to the database in: every byte round-trips, and a
// character the code page lacks is refused by name. No database is involved.

#include "ibx/EIBError.h"
#include "ibx/Windows1252.h"

#include <QTest>

class CodePageTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteSurvivesDecodeAndEncode();
    void refusesUnrepresentableCharacters();
};

void CodePageTest::everyByteSurvivesDecodeAndEncode()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const QString text = Windows1252::decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text[0x80], QChar(0x20AC));
    QCOMPARE(text[0x81], QChar(0x81)); // undefined in the code page, kept as its C1 control
    QCOMPARE(text[0xE0], QChar(u'à'));
    QCOMPARE(Windows1252::encode(text), all);
}

void CodePageTest::refusesUnrepresentableCharacters()
{
    QCOMPARE(Windows1252::unrepresentableCharacters("€ ok ✓ 日✓本"), QString("✓日本"));
    QCOMPARE(Windows1252::unrepresentableCharacters("città €5"), QString());
    QCOMPARE(Windows1252::unrepresentableCharacters("emoji 😀"), QString("😀"));
    QVERIFY_THROWS_EXCEPTION(ibx::EIBError, Windows1252::encode("✓"));
}

QTEST_APPLESS_MAIN(CodePageTest)
#include "code_page_test.moc"
