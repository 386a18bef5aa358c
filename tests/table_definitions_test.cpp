// TABX as installations define it, on the private server: the text in a VARCHAR, a
// text blob or a binary blob; the code as any whole-number type, a dialect-1 NUMERIC
// (stored as DOUBLE PRECISION) included; the name as CHAR; databases of dialect 1.
// Each definition is loaded by the real dialog and saved with updates and inserts;
// TABX is read back through isql, as bytes, so that the check does not go through the
// client code it checks. A text of fixed length (CHAR, in a database of character set
// NONE or UTF8) shows and is saved without its padding; texts longer than a line edit
// holds by default are shown and kept whole.

#include "support/AwaitedSave.h"
#include "support/CatalogueControls.h"
#include "support/Connections.h"
#include "support/FailureOf.h"
#include "support/FirebirdServer.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"

#include "common/Exception.h"
#include "dialog/SettingsCatalogue.h"
#include "ibx/EIBError.h"
#include "storage/SettingsTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr qsizetype Settings = qsizetype(SettingsCatalogue.size());
// Catalogue positions the stored rows are given to; the rest have no row.
constexpr qsizetype Warehouse = 0; // stored bytes, left as they are
constexpr qsizetype Driver = 2;    // TESTO NULL, left empty
constexpr qsizetype Address = 3;   // edited by the operator
const QString OtherProgramsName = "AltroProgrammaImpostazione";

// "MAGà" and the bytes 81 and 9D, which code page 1252 leaves undefined.
const QByteArray StoredWarehouse = QByteArray::fromHex("4D4147E0819D");
const QString TypedAddress = "192.168.1.50 è";
const QByteArray TypedAddressBytes = QByteArray("192.168.1.50 ") + char(0xE8);

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// One row of TABX as isql shows it: "CODICE|NOME|TESTO's bytes in hex|UTENTE".
QString row(qint64 code, const QString& name, const std::optional<QByteArray>& text, std::optional<qint64> user)
{
    return QString("%1|%2|%3|%4")
        .arg(code)
        .arg(name, text ? hex(*text) : "NULL", user ? QString::number(*user) : "NULL");
}

// A code as isql shows it, "12", "12.00" or "12.000000000000000", as the whole number
// it is; anything else as shown.
QString wholeNumber(const QString& shown)
{
    const QRegularExpressionMatch whole = QRegularExpression("^(-?\\d+)(\\.0*)?$").match(shown);
    return whole.hasMatch() ? whole.captured(1) : shown;
}

// Every row by CODICE, through isql: a code of any type as its whole value, a name
// without CHAR's padding, a text of any type as its bytes.
QStringList tabxAsStored(FirebirdServer& server, const QString& path)
{
    const QString listed = server.querySql(
        path, "SET LIST ON;\nSELECT CODICE AS C, TRIM(NOME) AS N, "
              "CAST(TESTO AS VARCHAR(8000) CHARACTER SET OCTETS) AS T, UTENTE AS U FROM TABX ORDER BY CODICE;");
    QStringList rows;
    QStringList fields;
    for (const QString& line : listed.split(u'\n')) {
        const QRegularExpressionMatch field = QRegularExpression("^([CNTU])\\s*(.*?)\\s*$").match(line);
        if (!field.hasMatch())
            continue;
        const QString value = field.captured(2);
        if (value == "<null>")
            fields << "NULL";
        else if (field.captured(1) == "C")
            fields << wholeNumber(value);
        else
            fields << value;
        if (field.captured(1) == "U") {
            rows << fields.join(u'|');
            fields.clear();
        }
    }
    return rows;
}

QString insertStatement(qint64 code, const QString& name, const QString& textLiteral, const QString& user)
{
    return QString("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (%1, '%2', %3, %4);\n")
        .arg(code)
        .arg(name, textLiteral, user);
}

} // namespace

class TableDefinitionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loadsAndSavesEveryDefinition_data();
    void loadsAndSavesEveryDefinition();
    void blobsTakeTextsOfAnyLength_data();
    void blobsTakeTextsOfAnyLength();
    void fixedLengthTextsShowWithoutTheirPadding_data();
    void fixedLengthTextsShowWithoutTheirPadding();
    void blanksEndingOtherTextsAreData_data();
    void blanksEndingOtherTextsAreData();
    void dialogKeepsTextsOfAnyLengthWhole_data();
    void dialogKeepsTextsOfAnyLengthWhole();
    void refusesWhatIsNoWholeCodeOrNoText_data();
    void refusesWhatIsNoWholeCodeOrNoText();
    void holdsTextsInTheColumnsCharacterSet_data();
    void holdsTextsInTheColumnsCharacterSet();
    void refusesWhatTheColumnsSetCannotHold_data();
    void refusesWhatTheColumnsSetCannotHold();
    void refusesASetItCannotConvert();
    void insertsOnlyCodesTheColumnHoldsExactly_data();
    void insertsOnlyCodesTheColumnHoldsExactly();

private:
    QString createTabx(const QString& name, const QString& columns, int dialect,
                       const QString& defaultCharacterSet = "NONE");

    std::unique_ptr<FirebirdServer> server;
    int databases = 0;
};

void TableDefinitionsTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
}

void TableDefinitionsTest::cleanupTestCase()
{
    server.reset();
}

QString TableDefinitionsTest::createTabx(const QString& name, const QString& columns, int dialect,
                                         const QString& defaultCharacterSet)
{
    return server->createDatabase(QString("%1-%2.fdb").arg(++databases).arg(name),
                                  "CREATE TABLE TABX (" + columns + ");\nCOMMIT;\n", dialect, defaultCharacterSet);
}

void TableDefinitionsTest::loadsAndSavesEveryDefinition_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<qint64>("highestCode"); // a user's row holds it: users' rows count too

    const QString integer = "INTEGER", varchar = "VARCHAR(100)", text = "VARCHAR(1024)";
    QTest::newRow("recommended types") << integer << varchar << text << 3 << qint64(20);
    QTest::newRow("TESTO a wider VARCHAR") << integer << varchar << "VARCHAR(8000)" << 3 << qint64(20);
    QTest::newRow("TESTO BLOB SUB_TYPE TEXT") << integer << varchar << "BLOB SUB_TYPE TEXT" << 3 << qint64(20);
    QTest::newRow("TESTO BLOB SUB_TYPE 0 (binary)") << integer << varchar << "BLOB SUB_TYPE 0" << 3 << qint64(20);
    QTest::newRow("CODICE SMALLINT") << "SMALLINT" << varchar << text << 3 << qint64(32000);
    QTest::newRow("CODICE BIGINT past 2^31") << "BIGINT" << varchar << text << 3 << qint64(5'000'000'000);
    QTest::newRow("CODICE NUMERIC(18,0)") << "NUMERIC(18,0)" << varchar << text << 3 << qint64(900'000'000'000);
    QTest::newRow("CODICE NUMERIC(18,2), whole codes")
        << "NUMERIC(18,2)" << varchar << text << 3 << qint64(900'000'000'000);
    QTest::newRow("CODICE DOUBLE PRECISION, whole codes")
        << "DOUBLE PRECISION" << varchar << text << 3 << qint64(9'000'000'000);
    QTest::newRow("NOME CHAR(100)") << integer << "CHAR(100)" << text << 3 << qint64(20);
    QTest::newRow("dialect 1, recommended types") << integer << varchar << text << 1 << qint64(20);
    QTest::newRow("dialect 1, CODICE NUMERIC(15,0) stored as DOUBLE PRECISION")
        << "NUMERIC(15,0)" << varchar << text << 1 << qint64(9'000'000'000);
    QTest::newRow("dialect 1, TESTO BLOB SUB_TYPE TEXT")
        << integer << varchar << "BLOB SUB_TYPE TEXT" << 1 << qint64(20);
}

void TableDefinitionsTest::loadsAndSavesEveryDefinition()
{
    QFETCH(QString, codice);
    QFETCH(QString, nome);
    QFETCH(QString, testo);
    QFETCH(int, dialect);
    QFETCH(qint64, highestCode);
    const QString path = createTabx(
        "definition", QString("CODICE %1, NOME %2, TESTO %3, UTENTE INTEGER").arg(codice, nome, testo), dialect);
    const qint64 first = highestCode - 4;
    server->execSql(path, insertStatement(first, settingName(Warehouse), "x'" + hex(StoredWarehouse) + "'", "NULL") +
                              insertStatement(first + 1, settingName(Driver), "NULL", "NULL") +
                              insertStatement(first + 2, settingName(Address), "'10.0.0.1'", "NULL") +
                              insertStatement(first + 3, OtherProgramsName, "'non toccare'", "NULL") +
                              insertStatement(highestCode, settingName(Address), "'utente'", "42"));
    const QStringList before = tabxAsStored(*server, path);
    QCOMPARE(before.size(), 5);

    StartedDialog dialog(HostArgument(server->server(), path, "SYSDBA", server->password()));
    QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join(u'\n')));
    for (qsizetype index = 0; index < Settings; ++index) {
        const QString expected = index == Warehouse ? "MAGà\u0081\u009D"
                                 : index == Address ? "10.0.0.1"
                                 : index == 1       ? "driver" // the printer mode: empty shows as "driver"
                                                    : "";
        QCOMPARE(shown(*dialog, index), expected);
    }
    qobject_cast<QLineEdit*>(control(*dialog, Address))->setText(TypedAddress);
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reportTexts(), QStringList());
    QVERIFY(!dialog->isVisible());

    // The stored rows updated in place (the untouched one byte for byte, NULL as the
    // empty text), the settings without a row inserted with the next codes in
    // catalogue order, the user's row and the other program's left as they were.
    QStringList expected = {row(first, settingName(Warehouse), StoredWarehouse, std::nullopt),
                            row(first + 1, settingName(Driver), QByteArray(""), std::nullopt),
                            row(first + 2, settingName(Address), TypedAddressBytes, std::nullopt), before[3],
                            before[4]};
    qint64 next = highestCode;
    for (qsizetype index = 0; index < Settings; ++index)
        if (index != Warehouse && index != Driver && index != Address)
            expected << row(++next, settingName(index), (index == 1 ? "driver" : ""), std::nullopt);
    QCOMPARE(tabxAsStored(*server, path), expected);
}

void TableDefinitionsTest::blobsTakeTextsOfAnyLength_data()
{
    QTest::addColumn<QString>("testo");
    QTest::newRow("text blob") << "BLOB SUB_TYPE TEXT";
    QTest::newRow("binary blob") << "BLOB SUB_TYPE 0";
}

// Longer than a VARCHAR can be and than one segment: the stored text is read whole
// and written back byte for byte, a longer one is written whole, by update and by
// insert.
void TableDefinitionsTest::blobsTakeTextsOfAnyLength()
{
    QFETCH(QString, testo);
    const QString path =
        createTabx("long", "CODICE INTEGER, NOME VARCHAR(100), TESTO " + testo + ", UTENTE INTEGER", 3);
    QByteArray stored;
    for (int byte = 0; stored.size() < 70'000; byte = (byte + 7) % 256)
        stored += char(byte == 0 ? 1 : byte);
    auto database = Connect(*server, path);
    {
        TSettingsWriter writer(*database);
        writer.WriteBytes("Lungo", stored);
        const TStoredText read = TSettingsReader(*database).ReadStored("Lungo");
        QCOMPARE(read.bytes.size(), stored.size());
        QCOMPARE(read.bytes, stored);
        QCOMPARE(read.text.size(), stored.size()); // one character a byte in code page 1252
    }
    const QString longer(100'000, u'è');
    WriteSetting(*database, "Lungo", longer);
    WriteSetting(*database, "Nuovo", longer + "!");
    QCOMPARE(ReadSetting(*database, "Lungo"), longer);
    QCOMPARE(ReadSetting(*database, "Nuovo"), longer + "!");
    QCOMPARE(server->querySql(path, "SELECT OCTET_LENGTH(TESTO) FROM TABX ORDER BY CODICE;")
                 .split(QRegularExpression("\\s+")),
             (QStringList{"100000", "100001"}));
}

void TableDefinitionsTest::fixedLengthTextsShowWithoutTheirPadding_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("characterSet"); // the database's default
    QTest::newRow("TESTO CHAR(40)") << "CHAR(40)"
                                    << "NONE";
    // Read on a connection of character set NONE, its values come as 40 bytes, 4 a
    // character, padded with blanks.
    QTest::newRow("TESTO CHAR(10) in a UTF8 database") << "CHAR(10)"
                                                       << "UTF8";
}

// The server pads a CHAR value with blanks, which are no part of the text: the list
// selects the padded "socket", the boxes show the texts without the padding, what
// the operator typed is stored as typed (blanks at its end count for nothing, as for
// the server), and the settings left alone keep their stored bytes.
void TableDefinitionsTest::fixedLengthTextsShowWithoutTheirPadding()
{
    QFETCH(QString, testo);
    QFETCH(QString, characterSet);
    const QString path =
        createTabx("char", "CODICE INTEGER, NOME VARCHAR(100), TESTO " + testo + ", UTENTE INTEGER", 3, characterSet);
    constexpr qsizetype Mode = 1, Port = 4;
    server->execSql(path, insertStatement(1, settingName(Warehouse), "'MAG01'", "NULL") +
                              insertStatement(2, settingName(Mode), "'socket'", "NULL") +
                              insertStatement(3, settingName(Driver), "'Zebra'", "NULL") +
                              insertStatement(4, settingName(Address), "'10.0.0.1'", "NULL") +
                              insertStatement(5, settingName(Port), "''", "NULL"));
    const QStringList before = tabxAsStored(*server, path);
    QCOMPARE(before.size(), 5);

    StartedDialog dialog(HostArgument(server->server(), path, "SYSDBA", server->password()));
    QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join(u'\n')));
    QCOMPARE(qobject_cast<QComboBox*>(control(*dialog, Mode))->currentIndex(), 1);
    const QStringList expectedShown = {"MAG01", "socket", "Zebra", "10.0.0.1", ""};
    for (qsizetype index = 0; index < expectedShown.size(); ++index)
        QCOMPARE(shown(*dialog, index), expectedShown[index]);
    auto* warehouse = qobject_cast<QLineEdit*>(control(*dialog, Warehouse));
    warehouse->setFocus();
    warehouse->end(false);
    QTest::keyClicks(warehouse, "B");
    auto* driver = qobject_cast<QLineEdit*>(control(*dialog, Driver));
    driver->setFocus();
    driver->end(false);
    QTest::keyClicks(driver, QString(45, u' ')); // past the column's length, all of it blanks
    QCOMPARE(driver->text(), "Zebra" + QString(45, u' '));
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reportTexts(), QStringList());

    // Bytes as isql reads them, padded by the server to the column's length.
    const QStringList after = tabxAsStored(*server, path);
    const qsizetype padded = before[0].split(u'|')[2].size() / 2;
    const auto storedAs = [padded](const QByteArray& text) { return text + QByteArray(padded - text.size(), ' '); };
    QCOMPARE(after.size(), Settings);
    QCOMPARE(after[0], row(1, settingName(Warehouse), storedAs("MAG01B"), std::nullopt));
    QCOMPARE(after[1], before[1]);
    QCOMPARE(after[2], before[2]);
    QCOMPARE(after[3], before[3]);
    QCOMPARE(after[4], before[4]);
    QCOMPARE(after[5], row(6, settingName(5), storedAs(""), std::nullopt));

    // Read again, the texts are those the operator saw.
    StartedDialog again(HostArgument(server->server(), path, "SYSDBA", server->password()));
    QVERIFY2(again.isOpen(), qPrintable(again.reportTexts().join(u'\n')));
    QCOMPARE(shown(*again, Warehouse), QString("MAG01B"));
    QCOMPARE(shown(*again, Driver), QString("Zebra"));
}

void TableDefinitionsTest::blanksEndingOtherTextsAreData_data()
{
    QTest::addColumn<QString>("testo");
    QTest::newRow("TESTO VARCHAR(40)") << "VARCHAR(40)";
    QTest::newRow("TESTO BLOB SUB_TYPE TEXT") << "BLOB SUB_TYPE TEXT";
}

// Only CHAR pads: blanks at the end of a VARCHAR's or a blob's text show, and what
// the operator types is stored with its blanks.
void TableDefinitionsTest::blanksEndingOtherTextsAreData()
{
    QFETCH(QString, testo);
    const QString path =
        createTabx("blanks", "CODICE INTEGER, NOME VARCHAR(100), TESTO " + testo + ", UTENTE INTEGER", 3);
    server->execSql(path, insertStatement(1, settingName(Warehouse), "'MAG01  '", "NULL") +
                              insertStatement(2, settingName(Driver), "'Zebra'", "NULL"));
    StartedDialog dialog(HostArgument(server->server(), path, "SYSDBA", server->password()));
    QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join(u'\n')));
    QCOMPARE(shown(*dialog, Warehouse), QString("MAG01  "));
    auto* driver = qobject_cast<QLineEdit*>(control(*dialog, Driver));
    driver->setFocus();
    driver->end(false);
    QTest::keyClicks(driver, "   ");
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reportTexts(), QStringList());
    const QStringList after = tabxAsStored(*server, path);
    QCOMPARE(after[0], row(1, settingName(Warehouse), "MAG01  ", std::nullopt));
    QCOMPARE(after[1], row(2, settingName(Driver), "Zebra   ", std::nullopt));
}

void TableDefinitionsTest::dialogKeepsTextsOfAnyLengthWhole_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<qsizetype>("setting");
    QTest::addColumn<QString>("piece"); // an SQL expression of the loop's I, 1 to 1,000
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<bool>("edited"); // its last character replaced by the operator
    // 41 characters a piece, one of them outside ASCII.
    const QString text = "LPAD(I, 6, '0') || ' ' || x'E8' || 'abcdefghijklmnopqrstuvwxyzABCDEFG'";
    // 40 bytes a piece, each of 1 to 255 (line breaks and undefined bytes among them).
    const QString bytes = "ASCII_CHAR(MOD(I * 40, 255) + 1) || "
                          "x'0A0D090B0C202122232425262728292A2B2C2D2E2F303132333435818D8F909DE8FF7F10C0C1C2'";
    QTest::newRow("text blob of 41,000 characters, untouched")
        << "BLOB SUB_TYPE TEXT" << Warehouse << text << qsizetype(41'000) << false;
    QTest::newRow("text blob of 41,000 characters, edited")
        << "BLOB SUB_TYPE TEXT" << Warehouse << text << qsizetype(41'000) << true;
    QTest::newRow("binary blob of 40,000 bytes, on a tab never opened")
        << "BLOB SUB_TYPE 0" << qsizetype(7) << bytes << qsizetype(40'000) << false;
}

// Longer than a line edit holds unless told otherwise (32,767 characters): shown
// whole, written back as the bytes that were read when left alone, whole when edited.
void TableDefinitionsTest::dialogKeepsTextsOfAnyLengthWhole()
{
    QFETCH(QString, testo);
    QFETCH(qsizetype, setting);
    QFETCH(QString, piece);
    QFETCH(qsizetype, length);
    QFETCH(bool, edited);
    const QString path =
        createTabx("long", "CODICE INTEGER, NOME VARCHAR(100), TESTO " + testo + ", UTENTE INTEGER", 3);
    // What is stored, and what is expected back, kept in a table of their own for isql
    // to compare with; made as bytes, which isql's UTF8 connection takes as they are.
    const QString expected = edited ? QString("SUBSTRING(:T FROM 1 FOR %1) || '!'").arg(length - 1) : ":T";
    server->execSql(path, QString("CREATE TABLE ATTESO (TESTO %1);\n"
                                  "COMMIT;\n"
                                  "SET TERM ^;\n"
                                  "EXECUTE BLOCK AS\n"
                                  "  DECLARE I INTEGER = 1;\n"
                                  "  DECLARE T BLOB SUB_TYPE 0 = '';\n"
                                  "BEGIN\n"
                                  "  WHILE (I <= 1000) DO BEGIN T = T || %2; I = I + 1; END\n"
                                  "  INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (1, '%3', :T, NULL);\n"
                                  "  INSERT INTO ATTESO VALUES (%4);\n"
                                  "END^\n"
                                  "SET TERM ;^\n")
                              .arg(testo, piece, settingName(setting), expected));
    QCOMPARE(server->querySql(path, "SELECT OCTET_LENGTH(TESTO) FROM TABX;"), QString::number(length));

    StartedDialog dialog(HostArgument(server->server(), path, "SYSDBA", server->password()));
    QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join(u'\n')));
    auto* box = qobject_cast<QLineEdit*>(control(*dialog, setting));
    QCOMPARE(box->text().size(), length);
    if (edited) {
        box->setFocus();
        box->end(false);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, "!");
        QCOMPARE(box->text().size(), length);
    }
    QTest::keyClick(dialog.operator->(), Qt::Key_Escape);
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reportTexts(), QStringList());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(server->querySql(path, "SELECT OCTET_LENGTH(TESTO) FROM TABX WHERE CODICE = 1;"), QString::number(length));
    QCOMPARE(server->querySql(path, "SELECT COUNT(*) FROM TABX, ATTESO WHERE TABX.CODICE = 1 AND TABX.TESTO = "
                                    "ATTESO.TESTO;"),
             QString("1"));
}

void TableDefinitionsTest::refusesWhatIsNoWholeCodeOrNoText_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("storedCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("a DOUBLE PRECISION code of 2.5") << "CODICE DOUBLE PRECISION, NOME VARCHAR(100), TESTO "
                                                       "VARCHAR(100), UTENTE INTEGER"
                                                    << 3 << "2.5"
                                                    << "Il campo NUOVOCODICE contiene 3.5, che non è un numero intero";
    QTest::newRow("a dialect-1 NUMERIC(15,2) code of 7.25")
        << "CODICE NUMERIC(15,2), NOME VARCHAR(100), TESTO VARCHAR(100), UTENTE INTEGER" << 1 << "7.25"
        << "Il campo NUOVOCODICE contiene 8.25, che non è un numero intero";
    QTest::newRow("a NUMERIC(18,2) code of 7.25")
        << "CODICE NUMERIC(18,2), NOME VARCHAR(100), TESTO VARCHAR(100), UTENTE INTEGER" << 3 << "7.25"
        << "Il campo NUOVOCODICE contiene 8.25, che non è un numero intero";
    QTest::newRow("TESTO a blob of another sub type")
        << "CODICE INTEGER, NOME VARCHAR(100), TESTO BLOB SUB_TYPE -1, UTENTE INTEGER" << 3 << "1"
        << "La colonna TESTO è di un tipo non supportato";
}

// Nothing is stored: the refusal comes before the insert, the transaction is rolled back.
void TableDefinitionsTest::refusesWhatIsNoWholeCodeOrNoText()
{
    QFETCH(QString, columns);
    QFETCH(int, dialect);
    QFETCH(QString, storedCode);
    QFETCH(QString, message);
    const QString path = createTabx("refused", columns, dialect);
    server->execSql(path, "INSERT INTO TABX (CODICE, NOME, UTENTE) VALUES (" + storedCode + ", 'Utente', 3);\n");
    auto database = Connect(*server, path);
    QCOMPARE(FailureOf<ibx::EIBError>([&] { WriteSetting(*database, "Nuovo", "testo"); }), message);
    QCOMPARE(server->querySql(path, "SELECT COUNT(*) FROM TABX;"), QString("1"));
}

void TableDefinitionsTest::holdsTextsInTheColumnsCharacterSet_data()
{
    QTest::addColumn<QString>("database"); // its default character set
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("stored"); // by another client, on a UTF8 connection
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("typedBytes");

    const QString unicode = "Città € Łódź 日本", typedUnicode = "perché ✓ Œ";
    const QByteArray typedUtf8 = typedUnicode.toUtf8();
    QTest::newRow("VARCHAR CHARACTER SET UTF8")
        << "NONE"
        << "VARCHAR(100) CHARACTER SET UTF8" << unicode << typedUnicode << typedUtf8;
    QTest::newRow("VARCHAR CHARACTER SET UNICODE_FSS")
        << "NONE"
        << "VARCHAR(100) CHARACTER SET UNICODE_FSS" << unicode << typedUnicode << typedUtf8;
    QTest::newRow("a UTF8 database's VARCHAR") << "UTF8"
                                               << "VARCHAR(100)" << unicode << typedUnicode << typedUtf8;
    QTest::newRow("a UTF8 database's BLOB SUB_TYPE TEXT")
        << "UTF8"
        << "BLOB SUB_TYPE TEXT" << unicode << typedUnicode << typedUtf8;
    QTest::newRow("VARCHAR CHARACTER SET ISO8859_1") << "NONE"
                                                     << "VARCHAR(100) CHARACTER SET ISO8859_1"
                                                     << "Città ©"
                                                     << "perché ± ÿ" << QByteArray::fromHex("7065726368E920B120FF");
    QTest::newRow("VARCHAR CHARACTER SET ISO8859_1 with a collation")
        << "NONE"
        << "VARCHAR(100) CHARACTER SET ISO8859_1 COLLATE IT_IT"
        << "Città ©"
        << "perché ± ÿ" << QByteArray::fromHex("7065726368E920B120FF");
    QTest::newRow("VARCHAR CHARACTER SET WIN1250") << "NONE"
                                                   << "VARCHAR(100) CHARACTER SET WIN1250"
                                                   << "Łódź"
                                                   << "Kraków ść €" << QByteArray::fromHex("4B72616BF377209CE62080");
    QTest::newRow("BLOB SUB_TYPE TEXT CHARACTER SET WIN1250")
        << "NONE"
        << "BLOB SUB_TYPE TEXT CHARACTER SET WIN1250"
        << "Łódź"
        << "Kraków ść €" << QByteArray::fromHex("4B72616BF377209CE62080");
}

// Another client's texts show as it stored them, whatever the program's code page
// (1252 here) lacks; an untouched one goes back byte for byte, an edited one in the
// column's set, which that client reads back as typed.
void TableDefinitionsTest::holdsTextsInTheColumnsCharacterSet()
{
    QFETCH(QString, database);
    QFETCH(QString, testo);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QByteArray, typedBytes);
    const QString path =
        createTabx("charset", "CODICE INTEGER, NOME VARCHAR(100), TESTO " + testo + ", UTENTE INTEGER", 3, database);
    server->execSql(path, insertStatement(1, settingName(Warehouse), "'" + stored + "'", "NULL") +
                              insertStatement(2, settingName(Address), "'10.0.0.1'", "NULL"));
    const QStringList before = tabxAsStored(*server, path);

    StartedDialog dialog(HostArgument(server->server(), path, "SYSDBA", server->password()));
    QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join(u'\n')));
    QCOMPARE(shown(*dialog, Warehouse), stored);
    qobject_cast<QLineEdit*>(control(*dialog, Address))->setText(typed);
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reportTexts(), QStringList());

    const QStringList after = tabxAsStored(*server, path);
    QCOMPARE(after.size(), Settings);
    QCOMPARE(after[0], before[0]);
    QCOMPARE(after[1], row(2, settingName(Address), typedBytes, std::nullopt));
    QCOMPARE(server->querySql(path, "SELECT CAST(TESTO AS VARCHAR(100) CHARACTER SET UTF8) FROM TABX WHERE NOME = '" +
                                        settingName(Address) + "';"),
             typed);
}

void TableDefinitionsTest::refusesWhatTheColumnsSetCannotHold_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refused");
    QTest::newRow("ISO8859_1: the euro") << "VARCHAR(100) CHARACTER SET ISO8859_1"
                                         << "5 € Œ"
                                         << "€Œ";
    QTest::newRow("WIN1250: a grave accent") << "VARCHAR(100) CHARACTER SET WIN1250"
                                             << "città"
                                             << "à";
    QTest::newRow("UNICODE_FSS: past the basic plane") << "VARCHAR(100) CHARACTER SET UNICODE_FSS"
                                                       << "ok \U0001F600"
                                                       << "\U0001F600";
}

// Refused before it is written, naming the setting, as the code page's refusal does;
// the settings before it in the save are written, the refused one keeps its text.
void TableDefinitionsTest::refusesWhatTheColumnsSetCannotHold()
{
    QFETCH(QString, testo);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    const QString path =
        createTabx("refusedset", "CODICE INTEGER, NOME VARCHAR(100), TESTO " + testo + ", UTENTE INTEGER", 3);
    server->execSql(path, insertStatement(1, settingName(Address), "'10.0.0.1'", "NULL"));
    StartedDialog dialog(HostArgument(server->server(), path, "SYSDBA", server->password()));
    QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join(u'\n')));
    qobject_cast<QLineEdit*>(control(*dialog, Address))->setText(typed);
    dialog->findChild<QPushButton*>("btnChiudi")->click();
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reportTexts(),
             QStringList{"Error\nErrore durante il salvataggio automatico:\r\nSalvataggio di \"IP stampante "
                         "predefinito\" non riuscito: le impostazioni precedenti sono state salvate, le successive "
                         "non sono state tentate.\r\nIl testo dell'impostazione \"IP stampante predefinito\" "
                         "contiene caratteri non rappresentabili: " +
                         refused});
    QVERIFY(dialog->isVisible());
    QCOMPARE(server->querySql(path, "SELECT TESTO FROM TABX WHERE NOME = '" + settingName(Address) + "';"),
             QString("10.0.0.1"));
}

// A set without a conversion here is named, on the load and on a write, rather than
// read or written as garbage.
void TableDefinitionsTest::refusesASetItCannotConvert()
{
    const QString path = createTabx(
        "sjis", "CODICE INTEGER, NOME VARCHAR(100), TESTO VARCHAR(100) CHARACTER SET SJIS_0208, UTENTE INTEGER", 3);
    const QString refusal = "Il set di caratteri SJIS_0208 della colonna non è tra quelli che Corvella sa convertire: "
                            "i suoi testi non vengono né letti né scritti.";
    {
        auto database = Connect(*server, path);
        QCOMPARE(FailureOf<ibx::EIBError>([&] { WriteSetting(*database, settingName(Address), "10.0.0.1"); }), refusal);
    }
    QCOMPARE(server->querySql(path, "SELECT COUNT(*) FROM TABX;"), QString("0"));
    server->execSql(path, insertStatement(1, settingName(Warehouse), "'MAG01'", "NULL"));
    StartedDialog dialog(HostArgument(server->server(), path, "SYSDBA", server->password()));
    QVERIFY(!dialog.isOpen());
    QCOMPARE(dialog.reportTexts(), QStringList{"Error\nImpossibile inizializzare Corvella:\r\n" + refusal});
}

void TableDefinitionsTest::insertsOnlyCodesTheColumnHoldsExactly_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("highestCode");
    QTest::addColumn<QString>("refusal"); // empty: the next code is inserted
    const auto refused = [](const QString& code, const QString& lowest, const QString& highest) {
        return QString("Il codice successivo, %1, non è rappresentabile esattamente nella colonna CODICE (da %2 a "
                       "%3): la riga non è stata inserita.")
            .arg(code, lowest, highest);
    };
    QTest::newRow("SMALLINT, the last") << "SMALLINT" << 3 << "32766"
                                        << "";
    QTest::newRow("SMALLINT, past the last") << "SMALLINT" << 3 << "32767" << refused("32768", "-32768", "32767");
    QTest::newRow("dialect 1, SMALLINT, past the last")
        << "SMALLINT" << 1 << "32767" << refused("32768", "-32768", "32767");
    QTest::newRow("NUMERIC(4,2), past the last whole") << "NUMERIC(4,2)" << 3 << "327" << refused("328", "-327", "327");
    QTest::newRow("INTEGER, the last") << "INTEGER" << 3 << "2147483646"
                                       << "";
    QTest::newRow("INTEGER, past the last")
        << "INTEGER" << 3 << "2147483647" << refused("2147483648", "-2147483648", "2147483647");
    QTest::newRow("NUMERIC(9,2), past the last whole")
        << "NUMERIC(9,2)" << 3 << "21474836" << refused("21474837", "-21474836", "21474836");
    QTest::newRow("BIGINT, the last") << "BIGINT" << 3 << "9223372036854775806"
                                      << "";
    // MAX(CODICE) + 1 is a BIGINT too: the server refuses the sum before anything is inserted.
    QTest::newRow("BIGINT, past the last")
        << "BIGINT" << 3 << "9223372036854775807"
        << "Integer overflow.  The result of an integer operation caused the most significant bit of the result to "
           "carry.";
    // In dialect 1 the sum is an INTEGER: the server refuses it likewise.
    QTest::newRow("dialect 1, INTEGER, past the last")
        << "INTEGER" << 1 << "2147483647"
        << "arithmetic exception, numeric overflow, or string truncation\r\nnumeric value is out of range";
    const QString doubleLowest = "-9007199254740991", doubleHighest = "9007199254740991";
    QTest::newRow("dialect 1, NUMERIC(15,0), up to 2^53 - 1") << "NUMERIC(15,0)" << 1 << "9007199254740990"
                                                              << "";
    // From 2^53 on, the server's MAX(CODICE) + 1 in DOUBLE PRECISION may be MAX(CODICE) itself.
    QTest::newRow("dialect 1, NUMERIC(15,0), 2^53")
        << "NUMERIC(15,0)" << 1 << "9007199254740991" << refused("9007199254740992", doubleLowest, doubleHighest);
    QTest::newRow("dialect 1, NUMERIC(15,0), past 2^53")
        << "NUMERIC(15,0)" << 1 << "9007199254740992" << refused("9007199254740992", doubleLowest, doubleHighest);
    QTest::newRow("DOUBLE PRECISION, 2^53")
        << "DOUBLE PRECISION" << 3 << "9007199254740991" << refused("9007199254740992", doubleLowest, doubleHighest);
    QTest::newRow("FLOAT, up to 2^24 - 1") << "FLOAT" << 3 << "16777214"
                                           << "";
    QTest::newRow("FLOAT, 2^24") << "FLOAT" << 3 << "16777215" << refused("16777216", "-16777215", "16777215");
}

// Refused before the insert is sent: the transaction is rolled back, nothing stored.
void TableDefinitionsTest::insertsOnlyCodesTheColumnHoldsExactly()
{
    QFETCH(QString, codice);
    QFETCH(int, dialect);
    QFETCH(QString, highestCode);
    QFETCH(QString, refusal);
    const QString path =
        createTabx("codes", "CODICE " + codice + ", NOME VARCHAR(100), TESTO VARCHAR(100), UTENTE INTEGER", dialect);
    server->execSql(path, "INSERT INTO TABX (CODICE, NOME, UTENTE) VALUES (" + highestCode + ", 'Utente', 3);\n");
    const QString codes = "SELECT CAST(CODICE AS VARCHAR(30)) FROM TABX ORDER BY CODICE;";
    const QString before = server->querySql(path, codes);
    auto database = Connect(*server, path);
    if (refusal.isEmpty()) {
        WriteSetting(*database, "Nuovo", "testo");
        QCOMPARE(server->querySql(path, "SELECT COUNT(*) FROM TABX WHERE NOME = 'Nuovo' AND CODICE = " + highestCode +
                                            " + 1;"),
                 QString("1"));
    } else {
        QCOMPARE(FailureOf([&] { WriteSetting(*database, "Nuovo", "testo"); }), refusal);
        QCOMPARE(server->querySql(path, codes), before);
    }
}

QTEST_MAIN(TableDefinitionsTest)
#include "table_definitions_test.moc"
