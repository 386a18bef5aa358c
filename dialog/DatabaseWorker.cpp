/*
 * Runs the database work on a thread of its own, so that opening, loading and saving do not hold
 * up the caller. Requests are posted to FContext, which lives on that thread, and run there one at
 * a time in the order they were asked for. Their outcome comes back as signals emitted from the
 * database thread. Closing and destruction wait for the thread instead, after whatever was queued
 * before them.
 */
#include "DatabaseWorker.h"

#include "Exception.h"
#include "SettingsCatalogue.h"
#include "SettingsTable.h"

TDatabaseWorker::TDatabaseWorker(const QStringList& clientLibrary)
    : FDatabase(std::make_unique<ibx::TIBDatabase>(clientLibrary))
{
    FThread.setObjectName(QStringLiteral("database"));
    // A queued call runs on the thread its context object belongs to, so this move is what sends
    // the requests to FThread.
    FContext.moveToThread(&FThread);
    FThread.start();
}

TDatabaseWorker::~TDatabaseWorker()
{
    // The connection is destroyed on the thread that used it, and before quit(), since the call
    // needs a running event loop. Calling this from the database thread itself would deadlock.
    QMetaObject::invokeMethod(
        &FContext, [this] { FDatabase.reset(); }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

template <typename Request>
void TDatabaseWorker::post(Request request)
{
    QMetaObject::invokeMethod(&FContext, std::move(request), Qt::QueuedConnection);
}

void TDatabaseWorker::open(const QString& databaseName, const QString& user, const QString& password)
{
    // The strings are captured by value because open() returns before the request runs.
    post([this, databaseName, user, password] { runOpen(databaseName, user, password); });
}

void TDatabaseWorker::load()
{
    post([this] { runLoad(); });
}

void TDatabaseWorker::save(const QStringList& texts)
{
    post([this, texts] { runSave(texts); });
}

QString TDatabaseWorker::close()
{
    QString failure;
    // Capturing the local by reference works only because the call blocks until the lambda has
    // finished. The result stays empty when the close succeeds or nothing was open.
    QMetaObject::invokeMethod(
        &FContext,
        [this, &failure] {
            try {
                if (FDatabase->connected())
                    FDatabase->close();
            } catch (const std::exception& error) {
                failure = FailureMessage(error);
            }
        },
        Qt::BlockingQueuedConnection);
    return failure;
}

void TDatabaseWorker::runOpen(const QString& databaseName, const QString& user, const QString& password)
{
    try {
        FDatabase->setDatabaseName(databaseName);
        QStringList& params = FDatabase->params();
        // Without this, a second open would add its credentials after those of the first.
        params.clear();
        params << QStringLiteral("user_name=") + user;
        params << QStringLiteral("password=") + password;
        FDatabase->open();
        emit opened();
    } catch (const std::exception& failure) {
        emit failed(FailureMessage(failure));
    }
}

void TDatabaseWorker::runLoad()
{
    if (!FDatabase->connected())
        return; // the open's failure has been signalled
    try {
        {
            TSettingsReader reader(*FDatabase);
            for (std::size_t index = 0; index < SettingsCatalogue.size(); ++index)
                emit settingRead(int(index), reader.Read(QLatin1String(SettingsCatalogue[index].settingName)));
        } // nothing stays prepared while the dialog waits for the operator
        emit loaded();
    } catch (const std::exception& failure) {
        emit failed(FailureMessage(failure));
    }
}

void TDatabaseWorker::runSave(const QStringList& texts)
{
    try {
        {
            TSettingsWriter writer(*FDatabase);
            // Texts are matched to settings by position, so they must follow the catalogue's order
            // and not outnumber its rows. The first failure ends the loop, and the later texts are
            // not written.
            for (qsizetype index = 0; index < texts.size(); ++index) {
                emit writing(int(index));
                writer.Write(QLatin1String(SettingsCatalogue[std::size_t(index)].settingName), texts[index]);
            }
        } // the statements are freed before the dialog learns the save is over
        emit saved();
    } catch (const std::exception& failure) {
        emit failed(FailureMessage(failure));
    }
}
