// The code page on Windows: the system's ANSI code page as it was when the program
// started.

#include "CodePage.h"

#include "WindowsCodePage.h"

#include <windows.h>

namespace ibx::CodePage {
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

} // namespace ibx::CodePage
