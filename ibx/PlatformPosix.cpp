// What the database layer does on a platform other than Windows: the client library
// is libfbclient.so.2, and texts cross to the database as Windows-1252 bytes.

#include "ClientLibrary.h"
#include "ClientSignals.h"
#include "CodePage.h"
#include "Windows1252.h"

#include <csignal>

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

void RestoreTerminationSignals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

namespace CodePage {

unsigned number()
{
    return 1252;
}

QString decode(const QByteArray& bytes)
{
    return Windows1252::decode(bytes);
}

QString unrepresentableCharacters(const QString& text)
{
    return Windows1252::unrepresentableCharacters(text);
}

QByteArray encode(const QString& text)
{
    return Windows1252::encode(text);
}

} // namespace CodePage
} // namespace ibx
