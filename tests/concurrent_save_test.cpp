// Two operators save into an empty TABX with the recommended schema, round after
// round: at the same moment, or the second once the first has saved a few settings.
// Each instance is a thread with its own attachment that runs the dialog's save
// sequence: the twelve settings in order, one transaction each, stopping at the first
// failure. Whatever the interleaving, each setting must end with
// exactly one global row holding the text of the save of it that committed last,
// every failure must be a reported conflict, and no save may be lost or half-kept.
//
// And the real dialog, open while another program changes, inserts and deletes
// settings (committed, or a change still held at its row when the save comes to it):
// what the operator left as loaded keeps what the other program stored, what the
// operator edited is written.

#include "support/AwaitedSave.h"
#include "support/CatalogueControls.h"
#include "support/Connections.h"
#include "support/FirebirdServer.h"
#include "support/SampleSettings.h"
#include "support/StartedDialog.h"
#include "support/Tabx.h"
#include "support/Waits.h"

#include "dialog/SettingsCatalogue.h"
#include "storage/SettingsTable.h"

#include "ibx/TIBQuery.h"
#include "ibx/TIBTransaction.h"

#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <array>
#include <atomic>
#include <latch>
#include <limits>
#include <thread>
#include <tuple>

namespace {

constexpr int Instances = 2;
// Progress of a saver that has ended: nothing more to wait for.
constexpr int Ended = std::numeric_limits<int>::max();

// Every write that commits leaves a line here, in the same transaction, so the
// committed writes and their order are known: two saves of one row only both commit
// when the later one's transaction started after the earlier one committed, and
// transaction numbers grow with starts.
const QString WriteLog = R"(
CREATE TABLE TABX_WRITES (NOME VARCHAR(100), TESTO VARCHAR(1024), WRITER BIGINT);
SET TERM ^;
CREATE TRIGGER TABX_WRITTEN FOR TABX AFTER INSERT OR UPDATE AS
BEGIN
  INSERT INTO TABX_WRITES VALUES (NEW.NOME, NEW.TESTO, CURRENT_TRANSACTION);
END^
SET TERM ;^
)";

// The failures two savers may cause each other: a second row with a code just taken,
// or a row another transaction changed after this one began.
const QRegularExpression Conflict(
    "^(violation of PRIMARY or UNIQUE KEY constraint \"PK_TABX\" on table \"TABX\"\\r\\nProblematic key value is "
    "\\(\"CODICE\" = \\d+\\)|deadlock\\r\\nupdate conflicts with concurrent update\\r\\nconcurrent transaction "
    "number is \\d+|lock conflict on no wait transaction.*)$",
    QRegularExpression::DotMatchesEverythingOption);

struct Write {
    QString nome;
    QString testo;
    bool operator==(const Write&) const = default;
    bool operator<(const Write& other) const { return std::tie(nome, testo) < std::tie(other.nome, other.testo); }
};

char* toString(const Write& write)
{
    return qstrdup(QString("(%1, %2)").arg(write.nome, write.testo).toUtf8().constData());
}

// What one instance did in one round.
struct Save {
    QList<Write> committed; // writes that returned, in order
    QString failure;        // the message of the write that failed, if one did
};

// Counts the settings saved into `saved` as it goes.
Save saveAll(ibx::TIBDatabase& database, int instance, int round, std::atomic<int>& saved)
{
    Save save;
    for (const TSettingRow& setting : SettingsCatalogue) {
        const Write write{QLatin1String(setting.settingName), QString("istanza %1 giro %2").arg(instance).arg(round)};
        try {
            WriteSetting(database, write.nome, write.testo);
        } catch (const std::exception& failure) {
            save.failure = QString::fromUtf8(failure.what());
            break;
        }
        save.committed << write;
        ++saved;
        saved.notify_all();
    }
    return save;
}

// Waits until `saved` reaches `count`, or the saver has ended.
void awaitSaved(const std::atomic<int>& saved, int count)
{
    for (int seen = saved.load(); seen < count; seen = saved.load())
        saved.wait(seen);
}

// The dialog's settings and what the other program does with them while it is open.
constexpr qsizetype Settings = qsizetype(SettingsCatalogue.size());
constexpr qsizetype Edited = 0;   // the operator types a text of his own
constexpr qsizetype Deleted = 3;  // its row deleted
constexpr qsizetype Inserted = 6; // no row at load, inserted with code 100
constexpr qsizetype Changed = 8;  // "Sito utente", given another text
constexpr qsizetype Absent = 11;  // no row at load, none at save
constexpr qint64 InsertedCode = 100;
const QString OtherText = "altro programma";
const QString Operator = "CORVELLA";
const QString OperatorPassword = "Tiene#Altri5";

// Every committed write, by whom: the dialog's own are its user's.
const QString WritersLog = R"(
CREATE TABLE TABX_WRITES (NOME VARCHAR(100), TESTO VARCHAR(1024), WRITER VARCHAR(63));
SET TERM ^;
CREATE TRIGGER TABX_WRITTEN FOR TABX AFTER INSERT OR UPDATE AS
BEGIN
  INSERT INTO TABX_WRITES VALUES (NEW.NOME, NEW.TESTO, CURRENT_USER);
END^
SET TERM ;^
GRANT ALL ON TABX_WRITES TO TRIGGER TABX_WRITTEN;
GRANT ALL ON TABX TO CORVELLA;
)";

// How the other program's change of the changed setting meets the save.
enum class OtherChange {
    Committed,         // committed before the save
    SameTextCommitted, // its own text written again, committed before the save
    HeldThenCommitted, // held at its row until the save waits there, then committed
    HeldThenRolledBack // the same, then rolled back
};

} // namespace

Q_DECLARE_METATYPE(OtherChange)

class ConcurrentSaveTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void simultaneousSavesLoseNothing_data();
    void simultaneousSavesLoseNothing();
    void untouchedSettingsKeepWhatAnotherProgramStored_data();
    void untouchedSettingsKeepWhatAnotherProgramStored();

private:
    QList<std::pair<Write, qint64>> writeLog();

    std::unique_ptr<FirebirdServer> server;
    QString databasePath;
};

void ConcurrentSaveTest::initTestCase()
{
    server = std::make_unique<FirebirdServer>();
    server->createUser(Operator, OperatorPassword);
    databasePath = server->createDatabase("concurrent.fdb", RecommendedSchema() + WriteLog);
}

void ConcurrentSaveTest::cleanupTestCase()
{
    server.reset();
}

QList<std::pair<Write, qint64>> ConcurrentSaveTest::writeLog()
{
    auto database = Connect(*server, databasePath);
    ibx::TIBTransaction transaction(*database);
    ibx::TIBQuery query(*database, transaction);
    transaction.start();
    QList<std::pair<Write, qint64>> writes;
    query.setSQL({"SELECT NOME, TESTO, WRITER FROM TABX_WRITES"});
    for (query.open(); !query.eof(); query.next())
        writes.append(
            {Write{*query.fieldAsText("NOME"), *query.fieldAsText("TESTO")}, *query.fieldAsInteger("WRITER")});
    query.close();
    transaction.commit();
    return writes;
}

void ConcurrentSaveTest::simultaneousSavesLoseNothing_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("headStart"); // settings the first has saved when the second starts
    QTest::newRow("at the same moment") << 50 << 0;
    for (const int headStart : {1, 6, 11})
        QTest::addRow("the second after the first saved %d", headStart) << 10 << headStart;
}

void ConcurrentSaveTest::simultaneousSavesLoseNothing()
{
    QFETCH(int, rounds);
    QFETCH(int, headStart);
    std::array<std::unique_ptr<ibx::TIBDatabase>, Instances> attachments;
    for (auto& attachment : attachments)
        attachment = Connect(*server, databasePath);
    auto reader = Connect(*server, databasePath);
    QMap<QString, int> outcomes; // for the log: how the rounds went

    for (int round = 1; round <= rounds; ++round) {
        ExecSql(*reader, {"DELETE FROM TABX", "DELETE FROM TABX_WRITES"});
        std::array<Save, Instances> saves;
        {
            std::latch start(Instances);
            std::atomic<int> firstSaved = 0;
            std::jthread first([&] {
                start.arrive_and_wait();
                saves[0] = saveAll(*attachments[0], 1, round, firstSaved);
                firstSaved = Ended;
                firstSaved.notify_all();
            });
            std::jthread second([&] {
                start.arrive_and_wait();
                awaitSaved(firstSaved, headStart);
                std::atomic<int> saved = 0;
                saves[1] = saveAll(*attachments[1], 2, round, saved);
            });
        }

        QList<Write> reported;
        int complete = 0;
        for (const Save& save : saves) {
            reported << save.committed;
            if (save.failure.isEmpty())
                ++complete;
            else
                QVERIFY2(Conflict.match(save.failure).hasMatch(), qPrintable(save.failure));
        }
        // A save fails only on the other's write, which then goes on alone to the end.
        QVERIFY(complete >= 1);

        // Exactly the writes reported done were committed: none lost, none half-kept.
        const QList<std::pair<Write, qint64>> log = writeLog();
        QList<Write> logged;
        for (const auto& entry : log)
            logged << entry.first;
        std::sort(reported.begin(), reported.end());
        std::sort(logged.begin(), logged.end());
        QCOMPARE(logged, reported);

        // One global row per setting, unique codes, each holding its last committed text.
        const QList<TabxRow> rows = ReadTabx(*reader);
        QCOMPARE(rows.size(), qsizetype(SettingsCatalogue.size()));
        for (const TSettingRow& setting : SettingsCatalogue) {
            const QString nome = QLatin1String(setting.settingName);
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const TabxRow& r) { return r.nome == nome; });
            QVERIFY2(row != rows.end(), qPrintable(nome));
            QVERIFY(!row->utente);
            std::pair<Write, qint64> last{{}, -1};
            for (const auto& entry : log)
                if (entry.first.nome == nome && entry.second > last.second)
                    last = entry;
            QCOMPARE(row->testo, std::optional<QString>(last.first.testo));
        }
        for (qsizetype index = 1; index < rows.size(); ++index)
            QVERIFY(rows[index].codice != rows[index - 1].codice); // rows come by CODICE

        QString outcome = complete == Instances ? "both saved everything" : "one saved everything";
        for (int instance = 0; instance < Instances; ++instance)
            if (!saves[instance].failure.isEmpty())
                outcome += QString(", instance %1 failed at setting %2 on \"%3\"")
                               .arg(instance + 1)
                               .arg(saves[instance].committed.size() + 1)
                               .arg(saves[instance].failure.section("\r\n", 0, 0));
        ++outcomes[outcome];
    }
    for (auto outcome = outcomes.cbegin(); outcome != outcomes.cend(); ++outcome)
        qInfo("%d of %d rounds: %s", outcome.value(), rounds, qPrintable(outcome.key()));
}

void ConcurrentSaveTest::untouchedSettingsKeepWhatAnotherProgramStored_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<OtherChange>("change");
    QTest::addColumn<bool>("operatorEditsTheChanged");
    const QString varchar = "VARCHAR(1024)", blob = "BLOB SUB_TYPE TEXT";
    QTest::newRow("another text committed") << varchar << OtherChange::Committed << false;
    QTest::newRow("another text held, committed while the save waits")
        << varchar << OtherChange::HeldThenCommitted << false;
    QTest::newRow("another text held, rolled back while the save waits")
        << varchar << OtherChange::HeldThenRolledBack << false;
    QTest::newRow("the operator edits the changed one too") << varchar << OtherChange::Committed << true;
    QTest::newRow("a text blob, another text committed") << blob << OtherChange::Committed << false;
    // A blob is told by its id, which every write of it changes: kept, although its text is the same.
    QTest::newRow("a text blob, its own text written again") << blob << OtherChange::SameTextCommitted << false;
    QTest::newRow("a text blob, another text held, committed while the save waits")
        << blob << OtherChange::HeldThenCommitted << false;
}

void ConcurrentSaveTest::untouchedSettingsKeepWhatAnotherProgramStored()
{
    QFETCH(QString, testo);
    QFETCH(OtherChange, change);
    QFETCH(bool, operatorEditsTheChanged);
    const QString path = server->createDatabase(
        QString("kept-%1.fdb").arg(QTest::currentDataTag()).replace(QRegularExpression("[^a-z0-9.-]+"), "-"),
        RecommendedSchema().replace("TESTO  VARCHAR(1024)", "TESTO  " + testo) + WritersLog);
    auto other = Connect(*server, path);
    QStringList stored;
    for (qsizetype index = 0; index < Settings; ++index)
        if (index != Inserted && index != Absent)
            stored << QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL)")
                          .arg(index + 1)
                          .arg(settingName(index), oldText(index));
    ExecSql(*other, stored);

    StartedDialog dialog(HostArgument(server->server(), path, Operator, OperatorPassword));
    QVERIFY2(dialog.isOpen(), qPrintable(dialog.reportTexts().join('\n')));
    const QString typed = "scritto dall'operatore";
    qobject_cast<QLineEdit*>(control(*dialog, Edited))->setText(typed);
    if (operatorEditsTheChanged)
        qobject_cast<QLineEdit*>(control(*dialog, Changed))->setText(typed);

    const QString changedName = settingName(Changed);
    ExecSql(*other, {"DELETE FROM TABX WHERE NOME = '" + settingName(Deleted) + "'",
                     QString("INSERT INTO TABX VALUES (%1, '%2', '%3', NULL)")
                         .arg(InsertedCode)
                         .arg(settingName(Inserted), OtherText)});
    const bool held = change == OtherChange::HeldThenCommitted || change == OtherChange::HeldThenRolledBack;
    std::optional<HeldRow> holder;
    if (held)
        holder.emplace(*server, path, Changed);
    else
        ExecSql(*other, {"UPDATE TABX SET TESTO = '" +
                         (change == OtherChange::SameTextCommitted ? oldText(Changed) : OtherText) +
                         "' WHERE NOME = '" + changedName + "'"});

    QTest::keyClick(&*dialog, Qt::Key_Escape);
    if (held) {
        // The untouched settings before it are written back, and its update waits at the row.
        QTRY_VERIFY_WITH_TIMEOUT(QueryScalar<qint64>(*other, "SELECT COUNT(*) AS V FROM MON$STATEMENTS S JOIN "
                                                             "MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = "
                                                             "S.MON$ATTACHMENT_ID WHERE A.MON$USER = '" +
                                                                 Operator +
                                                                 "' AND S.MON$STATE = 1 AND S.MON$SQL_TEXT "
                                                                 "STARTING WITH 'UPDATE TABX'") == 1,
                                 60'000);
        if (change == OtherChange::HeldThenCommitted)
            holder->commit();
        else
            holder->release();
    }
    QVERIFY(SaveEnded(*dialog));
    QCOMPARE(dialog.reportTexts(), QStringList());
    QVERIFY(!dialog->isVisible());

    // What each setting holds: the operator's edits, the other program's changes where
    // the operator left the setting alone, and everything else as it was loaded.
    const bool othersChangeStands = change != OtherChange::HeldThenRolledBack;
    QString changedText = oldText(Changed);
    if (operatorEditsTheChanged)
        changedText = typed;
    else if (othersChangeStands && change != OtherChange::SameTextCommitted)
        changedText = OtherText;
    QList<TabxRow> expected;
    for (qsizetype index = 0; index < Settings; ++index)
        if (index != Inserted && index != Absent && index != Deleted)
            expected << Global(index + 1, settingName(index),
                               index == Edited    ? typed
                               : index == Changed ? changedText
                                                  : oldText(index));
    expected << Global(InsertedCode, settingName(Inserted), OtherText)
             << Global(InsertedCode + 1, settingName(Absent), "");
    QCOMPARE(ReadTabx(*other), expected);

    // Which settings the dialog wrote: none of those the other program had written,
    // unless the operator edited it; every other one, the update still run.
    QStringList written;
    for (qsizetype index = 0; index < Settings; ++index) {
        const bool othersSetting = index == Deleted || index == Inserted || (index == Changed && othersChangeStands);
        if (!othersSetting || (index == Changed && operatorEditsTheChanged))
            written << settingName(index);
    }
    QStringList logged;
    {
        ibx::TIBTransaction transaction(*other);
        ibx::TIBQuery query(*other, transaction);
        transaction.start();
        query.setSQL({"SELECT NOME FROM TABX_WRITES WHERE WRITER = '" + Operator + "'"});
        for (query.open(); !query.eof(); query.next())
            logged << *query.fieldAsText("NOME");
        query.close();
        transaction.commit();
    }
    std::sort(logged.begin(), logged.end());
    std::sort(written.begin(), written.end());
    QCOMPARE(logged, written);
}

QTEST_MAIN(ConcurrentSaveTest)
#include "concurrent_save_test.moc"
