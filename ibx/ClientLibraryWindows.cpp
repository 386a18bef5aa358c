// The client library's file names on Windows: gds32.dll, then the fbclient.dll shipped
// in the program's own folder, then fbclient.dll, each bare name looked for along a
// search made here.

#include "ClientLibrary.h"

#include "WindowsSearchPath.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <string>

namespace ibx {

namespace {

// The folder Corvella.exe was started from, with a trailing separator.
QString programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // cut short: a longer path
    }
    const QString program = QString::fromStdWString(path);
    return program.left(program.lastIndexOf(u'\\') + 1);
}

} // namespace

// gds32.dll is the name the client has on the installations Corvella serves, found
// along the search of candidatesFor, which leaves the current folder out. The
// fbclient.dll shipped beside Corvella.exe is named by its full path, so that no other
// file of that name stands in for it; a current Firebird client installed on the path
// comes last.
QStringList ClientLibrary::defaultFileNames()
{
    return {QStringLiteral("gds32.dll"), programFolder() + QStringLiteral("fbclient.dll"),
            QStringLiteral("fbclient.dll")};
}

// A bare name is looked for where Windows' search looks once the current folder is
// out of it (main's SetDllDirectoryW): the program's folder, the system folder, the
// Windows folder, the folders of PATH. The search is made here and every file found is
// loaded by its full path, because not every loader honours that removal (wine does
// not), and a file that does not serve (a 32-bit one, an older client) gives way to
// the next one along the path as Windows' own search would. Of PATH only the fully
// qualified folders count: ".", "Z:." or "\bin" would bring the current folder (or
// its drive) back.
QStringList ClientLibrary::candidatesFor(const QString& fileName)
{
    if (fileName.contains(u'\\') || fileName.contains(u'/'))
        return {fileName};
    wchar_t folder[MAX_PATH];
    QStringList folders{programFolder()};
    if (const UINT length = GetSystemDirectoryW(folder, MAX_PATH); length > 0 && length < MAX_PATH)
        folders << QString::fromWCharArray(folder, int(length));
    if (const UINT length = GetWindowsDirectoryW(folder, MAX_PATH); length > 0 && length < MAX_PATH)
        folders << QString::fromWCharArray(folder, int(length));
    folders << WindowsSearchPath::fullyQualifiedFolders(qEnvironmentVariable("PATH"));
    QStringList candidates;
    for (const QString& searched : folders) {
        const QString path = QDir::toNativeSeparators(QDir(searched).filePath(fileName));
        if (QFileInfo(path).isFile() && !candidates.contains(path, Qt::CaseInsensitive))
            candidates << path;
    }
    return candidates;
}

} // namespace ibx
