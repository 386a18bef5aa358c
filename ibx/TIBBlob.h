#pragma once

// Blobs as statements read and write them: whole, raw bytes, inside a transaction.
// Private to the client layer: only its .cpp files include this header.

#include <ibase.h>

#include <QByteArray>

namespace ibx {

class TIBDatabase;
class TIBTransaction;

// The bytes of the blob, as stored: no filter, no character set conversion.
QByteArray readBlob(TIBDatabase& database, TIBTransaction& transaction, ISC_QUAD id);

// A new blob of the sub type holding the bytes, for a statement of the same
// transaction to store; the server drops it with the transaction unless one does.
ISC_QUAD createBlob(TIBDatabase& database, TIBTransaction& transaction, short subType, const QByteArray& bytes);

} // namespace ibx
