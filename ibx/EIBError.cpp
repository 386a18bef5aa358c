/*
 * Stores the message as UTF-8, so what() returns UTF-8 bytes.
 */
#include "EIBError.h"

namespace ibx {

EIBError::EIBError(const QString& message, TFailureKind kind) : std::runtime_error(message.toStdString()), FKind(kind)
{
}

} // namespace ibx
