// The code page texts cross to the database in: every byte round-trips, and a
// character the code page lacks is refused by name, or by code point and place when
// it would not show. No database is involved.

#include "ibx/CharacterSet.h"
#include "ibx/EIBError.h"
#include "ibx/RefusedCharacters.h"
#include "ibx/Windows1252.h"

#include "support/FailureOf.h"

#include <QTest>

class CodePageTest : public QObject {
    Q_OBJECT

private slots:
    void everyByteSurvivesDecodeAndEncode();
    void refusesUnrepresentableCharacters();
    void refusalNamesWhatWouldNotShowByCodePoint_data();
    void refusalNamesWhatWouldNotShowByCodePoint();
    void utf8TextsKeepALeadingByteOrderMark_data();
    void utf8TextsKeepALeadingByteOrderMark();
};

void CodePageTest::everyByteSurvivesDecodeAndEncode()
{
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    const QString text = ibx::Windows1252::decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text[0x80], QChar(0x20AC));
    QCOMPARE(text[0x81], QChar(0x81)); // undefined in the code page, kept as its C1 control
    QCOMPARE(text[0xE0], QChar(u'à'));
    QCOMPARE(ibx::Windows1252::encode(text), all);
}

void CodePageTest::refusesUnrepresentableCharacters()
{
    QCOMPARE(ibx::Windows1252::unrepresentableCharacters("€ ok ✓ 日✓本"), QString("✓日本"));
    QCOMPARE(ibx::Windows1252::unrepresentableCharacters("città €5"), QString());
    QCOMPARE(ibx::Windows1252::unrepresentableCharacters("emoji 😀"), QString("😀"));
    QVERIFY_THROWS_EXCEPTION(ibx::EIBError, ibx::Windows1252::encode("✓"));
}

void CodePageTest::refusalNamesWhatWouldNotShowByCodePoint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("visible ones as themselves") << QString("€ ok ✓ 日✓本") << QString("✓日本");
    QTest::newRow("a zero-width space") << QString("192.168.1.5\u200B") << QString("U+200B alla posizione 12");
    QTest::newRow("a lone combining accent") << QString("caffe\u0301") << QString("U+0301 alla posizione 6");
    QTest::newRow("a control character") << QString("MAG\u008501") << QString("U+0085 alla posizione 4");
    QTest::newRow("an unassigned code point") << QString("a\u0378") << QString("U+0378 alla posizione 2");
    QTest::newRow("a blank other than the space") << QString("a\u2003b") << QString("U+2003 alla posizione 2");
    QTest::newRow("named once, at its first place, among the visible ones")
        << QString("✓\u200B日\u200B本") << QString("✓, U+200B alla posizione 2, 日本");
    QTest::newRow("a character beyond the BMP counts as one")
        << QString("😀\u200B") << QString("😀, U+200B alla posizione 2");
    QTest::newRow("a format character beyond the BMP") << QString("x\U000E0001") << QString("U+E0001 alla posizione 2");
    QTest::newRow("an unpaired surrogate") << QString(QChar(0xD800)) + "x" << QString("U+D800 alla posizione 1");
}

void CodePageTest::refusalNamesWhatWouldNotShowByCodePoint()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    QCOMPARE(ibx::describeRefusedCharacters(text, ibx::Windows1252::unrepresentableCharacters(text)), named);
    QCOMPARE(FailureOf<ibx::EIBError>([&] { ibx::Windows1252::encode(text); }),
             "Il testo contiene caratteri non rappresentabili nella tabella codici 1252: " + named);
}

QTEST_APPLESS_MAIN(CodePageTest)
// A UTF8 column's text that begins with U+FEFF holds it as its first character: read
// and written again, the text is the same and so are its bytes.
void CodePageTest::utf8TextsKeepALeadingByteOrderMark_data()
{
    QTest::addColumn<int>("characterSetId");
    QTest::newRow("UTF8") << 4;
    QTest::newRow("UNICODE_FSS") << 3;
}

void CodePageTest::utf8TextsKeepALeadingByteOrderMark()
{
    QFETCH(int, characterSetId);
    const ibx::TCharacterSet characterSet(characterSetId);
    const QByteArray stored = QByteArray::fromHex("efbbbf4d414730310a");
    const QString text = characterSet.decode(stored);
    QCOMPARE(text, QStringLiteral(u"\uFEFFMAG01\n"));
    QCOMPARE(characterSet.encode(text), stored);
}

#include "code_page_test.moc"
