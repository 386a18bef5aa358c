// The client library's file name on a platform other than Windows: libfbclient.so.2.

#include "ClientLibrary.h"

namespace ibx {

QStringList ClientLibrary::defaultFileNames()
{
    return {QStringLiteral("libfbclient.so.2")};
}

// dlopen's own search, which never looks in the current folder unless told to.
QStringList ClientLibrary::candidatesFor(const QString& fileName)
{
    return {fileName};
}

} // namespace ibx
