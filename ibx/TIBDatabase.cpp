#include "TIBDatabase.h"

#include "ClientApi.h"
#include "ClientSignals.h"
#include "ClientText.h"
#include "EIBError.h"
#include "RefusedCharacters.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace ibx {
namespace {

void appendItem(QByteArray& block, char item, const QByteArray& value)
{
    if (value.size() > 255)
        throw EIBError(
            QStringLiteral("Parametro del database troppo lungo (%1 byte, al massimo 255)").arg(value.size()));
    block += item;
    block += static_cast<char>(value.size());
    block += value;
}

// A string of the attach in the encoding the client reads it in, refused naming it
// when a character cannot be encoded; a secret one without its characters.
QByteArray attachText(const QString& text, const QString& what, bool secret = false)
{
    const QString refused = ClientText::unrepresentableCharacters(text);
    if (refused.isEmpty())
        return ClientText::encode(text);
    const QString message =
        QStringLiteral("%1 contiene caratteri non rappresentabili nella %2").arg(what, ClientText::encodingName());
    throw EIBError(secret ? message : message + QStringLiteral(": ") + describeRefusedCharacters(text, refused));
}

// Gives SIGINT and SIGTERM their default actions back once the attach returns,
// refused or not.
class TTerminationSignalsRestorer {
public:
    TTerminationSignalsRestorer() = default;
    TTerminationSignalsRestorer(const TTerminationSignalsRestorer&) = delete;
    TTerminationSignalsRestorer& operator=(const TTerminationSignalsRestorer&) = delete;
    ~TTerminationSignalsRestorer() { restoreTerminationSignals(); }
};

// Overwrites a secret's characters in memory as the scope ends, whatever its outcome.
template <typename Text>
class TWipedOnExit {
public:
    explicit TWipedOnExit(Text& text) : FText(text) {}
    TWipedOnExit(const TWipedOnExit&) = delete;
    TWipedOnExit& operator=(const TWipedOnExit&) = delete;
    ~TWipedOnExit() { FText.fill(typename Text::value_type()); }

private:
    Text& FText;
};

} // namespace

TIBDatabase::TIBDatabase(QStringList libraryFileNames) : FLibraryFileNames(std::move(libraryFileNames)) {}

TIBDatabase::~TIBDatabase()
{
    const TWipedOnExit wiped(FPassword);
    release();
}

void TIBDatabase::release() noexcept
{
    if (!connected())
        return;
    FCancelHandle = 0;
    callIgnoringFailure(api(), &ClientApi::detach_database, &FHandle);
    FHandle = 0; // a detach the client refused leaves nothing this object can use
}

QByteArray TIBDatabase::parameterBlock() const
{
    QByteArray block(1, static_cast<char>(isc_dpb_version1));
    appendItem(block, isc_dpb_user_name, attachText(FUserName, QStringLiteral("Il nome utente")));
    appendItem(block, isc_dpb_password, attachText(FPassword, QStringLiteral("La password"), true));
    return block;
}

void TIBDatabase::open()
{
    if (connected())
        return;
    if (!FLibrary)
        FLibrary = ClientLibrary::load(FLibraryFileNames);
    const QByteArray name = attachText(FDatabaseName, QStringLiteral("Il nome del database"));
    // The attach takes the name's length as a short: a longer name would reach the
    // client wrapped, as the name of another database.
    if (name.size() > std::numeric_limits<short>::max())
        throw EIBError(QStringLiteral("Nome del database troppo lungo (%1 byte, al massimo %2)")
                           .arg(name.size())
                           .arg(std::numeric_limits<short>::max()));
    QByteArray block = parameterBlock();
    const TWipedOnExit wiped(block);
    {
        const TTerminationSignalsRestorer restorer;
        call(api(), &ClientApi::attach_database, static_cast<short>(name.size()), name.constData(), &FHandle,
             static_cast<short>(block.size()), block.constData());
    }
    FCancelHandle = FHandle;
    FSqlDialect = std::min<unsigned short>(3, readDatabaseDialect());
}

std::unique_ptr<TIBDatabase> TIBDatabase::sameLogin() const
{
    auto other = std::make_unique<TIBDatabase>(FLibraryFileNames);
    other->FLibrary = FLibrary;
    other->FDatabaseName = FDatabaseName;
    other->FUserName = FUserName;
    other->FPassword = FPassword;
    return other;
}

void TIBDatabase::adopt(TIBDatabase& other)
{
    other.FCancelHandle = 0;
    FLibrary = other.FLibrary;
    FHandle = std::exchange(other.FHandle, 0);
    FSqlDialect = other.FSqlDialect;
    FCancelHandle = FHandle;
}

TAttachmentApi TIBDatabase::api() const
{
    return {FLibrary->api(), FCalls, FInterrupt};
}

void TIBDatabase::interrupt()
{
    FInterrupt.raise();
    cancelOperation(TCancelKind::Raise);
}

void TIBDatabase::cancelOperation(TCancelKind kind)
{
    ApiHandle handle = FCancelHandle;
    if (handle == 0 || !FLibrary->api().cancel_operation)
        return;
    // Its own failure (nothing running, already dropped) has nothing to add: the
    // interrupted call reports. Not through call, whose clock times the call it stops.
    const ISC_USHORT option = kind == TCancelKind::Raise ? fb_cancel_raise : fb_cancel_abort;
    ISC_STATUS_ARRAY status;
    FLibrary->api().cancel_operation(status, &handle, option);
}

bool TIBDatabase::canCancel() const
{
    // The library is there once the handle is published.
    return FCancelHandle != 0 && FLibrary->api().cancel_operation;
}

std::optional<std::chrono::steady_clock::time_point> TIBDatabase::callInProgressSince() const
{
    if (FCancelHandle == 0)
        return std::nullopt;
    return FCalls.since();
}

unsigned short TIBDatabase::readDatabaseDialect()
{
    const char request[] = {isc_info_db_sql_dialect, isc_info_end};
    char answer[16] = {};
    call(api(), &ClientApi::database_info, &FHandle, static_cast<short>(sizeof request), request,
         static_cast<short>(sizeof answer), answer);
    // Answer: item, 2-byte little-endian length, value of that length.
    if (answer[0] != isc_info_db_sql_dialect)
        return 1; // servers too old to report a dialect speak dialect 1
    return static_cast<unsigned char>(answer[3]);
}

void TIBDatabase::close()
{
    if (!connected())
        return;
    // Published until the detach returns, so that a detach waiting on a link that
    // no longer answers can be aborted.
    struct TUnpublish {
        std::atomic<ApiHandle>& handle;
        ~TUnpublish() { handle = 0; }
    } unpublish{FCancelHandle};
    call(api(), &ClientApi::detach_database, &FHandle);
}

} // namespace ibx
