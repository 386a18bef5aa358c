// What the database layer does on Windows: the client library is looked for as
// gds32.dll, then fbclient.dll, and texts cross to the database in the system's ANSI
// code page as it was when the program started.

#include "ClientLibrary.h"
#include "ClientSignals.h"
#include "CodePage.h"
#include "WindowsCodePage.h"

#include <windows.h>

namespace ibx {

// gds32.dll is the name the client has on the installations Corvella serves;
// fbclient.dll is the one shipped beside Corvella.exe, and a current Firebird
// client's name.
QStringList ClientLibrary::defaultFileNames()
{
    return {QStringLiteral("gds32.dll"), QStringLiteral("fbclient.dll")};
}

void RestoreTerminationSignals() {}

namespace CodePage {
namespace {

// Read once, while the program starts.
const unsigned StartupCodePage = GetACP();

} // namespace

unsigned number()
{
    return StartupCodePage;
}

QString decode(const QByteArray& bytes)
{
    return WindowsCodePage::decode(StartupCodePage, bytes);
}

QString unrepresentableCharacters(const QString& text)
{
    return WindowsCodePage::unrepresentableCharacters(StartupCodePage, text);
}

QByteArray encode(const QString& text)
{
    return WindowsCodePage::encode(StartupCodePage, text);
}

} // namespace CodePage
} // namespace ibx
