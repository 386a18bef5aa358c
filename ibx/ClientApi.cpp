#include "ClientApi.h"

#include "CodePage.h"
#include "EIBError.h"

#include <QStringList>

namespace ibx {

namespace {

// Whether the status vector names `code` anywhere among its codes, not only first.
bool Mentions(const ISC_STATUS* status, ISC_STATUS code)
{
    for (const ISC_STATUS* item = status; *item != isc_arg_end; item += *item == isc_arg_cstring ? 3 : 2)
        if (*item == isc_arg_gds && item[1] == code)
            return true;
    return false;
}

TFailureKind KindOf(const ISC_STATUS* status)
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
        return Mentions(status, isc_update_conflict) ? TFailureKind::UpdateConflict : TFailureKind::Other;
    }
}

} // namespace

void ThrowInterrupted()
{
    throw EIBError(QStringLiteral("Operazione interrotta"), TFailureKind::Interrupted);
}

void CheckStatus(const ClientApi& api, const ISC_STATUS* status)
{
    if (!Failed(status))
        return;
    QStringList lines;
    const ISC_STATUS* cursor = status;
    char line[1024];
    while (api.interpret(line, sizeof line, &cursor) > 0)
        lines << CodePage::decode(QByteArray(line));
    throw EIBError(lines.join(QStringLiteral("\r\n")), KindOf(status));
}

} // namespace ibx
