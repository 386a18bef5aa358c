#pragma once

namespace ibx {

// The handle type of the client library's attachments, transactions and statements.
using ApiHandle = unsigned int;

} // namespace ibx
