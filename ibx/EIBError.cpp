#include "EIBError.h"

#include "ClientApi.h"
#include "CodePage.h"

#include <QStringList>

namespace ibx {

EIBError::EIBError(const QString& message, bool cancelled)
    : std::runtime_error(message.toStdString()), FCancelled(cancelled)
{
}

void CheckStatus(const ClientApi& api, const ISC_STATUS* status)
{
    if (status[0] != 1 || status[1] == 0)
        return;
    QStringList lines;
    const ISC_STATUS* cursor = status;
    char line[1024];
    while (api.interpret(line, sizeof line, &cursor) > 0)
        lines << CodePage::decode(QByteArray(line));
    throw EIBError(lines.join(QStringLiteral("\r\n")), status[1] == isc_cancelled);
}

} // namespace ibx
