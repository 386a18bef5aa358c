#include "ClientApi.h"

#include "CodePage.h"
#include "EIBError.h"

#include <QStringDecoder>
#include <QStringList>

namespace ibx {

namespace {

// Whether the status vector names `code` anywhere among its codes, not only first.
bool mentions(const ISC_STATUS* status, ISC_STATUS code)
{
    for (const ISC_STATUS* item = status; *item != isc_arg_end; item += *item == isc_arg_cstring ? 3 : 2)
        if (*item == isc_arg_gds && item[1] == code)
            return true;
    return false;
}

TFailureKind kindOf(const ISC_STATUS* status)
{
    switch (status[1]) {
    case isc_cancelled:
        return TFailureKind::Cancelled;
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
        return TFailureKind::ConnectionLost;
    default:
        // Reported as a deadlock first, the update conflict after it.
        return mentions(status, isc_update_conflict) ? TFailureKind::UpdateConflict : TFailureKind::Other;
    }
}

// A line of the client's message. What the server says about its files, users and
// objects comes as UTF-8, whatever the connection's character set; the rest (the
// client's own texts, ASCII as a rule) in the code page. A line that reads as UTF-8 is
// taken as UTF-8: a code-page text with accents almost never does.
QString messageLine(const QByteArray& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(line);
    return utf8.hasError() ? CodePage::decode(line) : text;
}

} // namespace

void throwInterrupted()
{
    throw EIBError(QStringLiteral("Operazione interrotta"), TFailureKind::Interrupted);
}

void checkStatus(const ClientApi& api, const ISC_STATUS* status)
{
    if (!failed(status))
        return;
    QStringList lines;
    const ISC_STATUS* cursor = status;
    char line[1024];
    while (api.interpret(line, sizeof line, &cursor) > 0)
        lines << messageLine(QByteArray(line));
    throw EIBError(lines.join(QStringLiteral("\r\n")), kindOf(status));
}

} // namespace ibx
