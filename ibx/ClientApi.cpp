/*
 * Turns the library's status vectors into EIBError: the message comes from every interpreted line,
 * the kind from the vector's first error code alone.
 */
#include "ClientApi.h"

#include "CodePage.h"
#include "EIBError.h"

#include <QStringList>

namespace ibx {

namespace {

TFailureKind KindOf(ISC_STATUS code)
{
    switch (code) {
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
        return TFailureKind::Other;
    }
}

} // namespace

void CheckStatus(const ClientApi& api, const ISC_STATUS* status)
{
    if (!Failed(status))
        return;
    QStringList lines;
    // fb_interpret advances this copy to the next message and returns 0 after the last; status
    // itself stays at the start for status[1].
    const ISC_STATUS* cursor = status;
    char line[1024];
    while (api.interpret(line, sizeof line, &cursor) > 0)
        lines << CodePage::decode(QByteArray(line));
    throw EIBError(lines.join(QStringLiteral("\r\n")), KindOf(status[1]));
}

} // namespace ibx
