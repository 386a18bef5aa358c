#include "WindowsSearchPath.h"

namespace ibx::WindowsSearchPath {

namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

// "C:\..." and nothing shorter: "C:" alone and "C:dir" are the drive's current folder.
bool isDrivePath(const QString& folder)
{
    return folder.size() >= 3 && folder[0].isLetter() && folder[0].unicode() < 128 && folder[1] == u':' &&
           isSeparator(folder[2]);
}

// "\\server\share..." with both names present; "\\?\C:\..." and "\\.\..." device
// paths have the same shape.
bool isUncPath(const QString& folder)
{
    if (folder.size() < 5 || !isSeparator(folder[0]) || !isSeparator(folder[1]))
        return false;
    qsizetype position = 2;
    for (int name = 0; name < 2; ++name) {
        const qsizetype start = position;
        while (position < folder.size() && !isSeparator(folder[position]))
            ++position;
        if (position == start)
            return false;
        ++position; // the separator after the name, or past the end
    }
    return true;
}

} // namespace

QStringList fullyQualifiedFolders(const QString& pathValue)
{
    QStringList folders;
    for (const QString& entry : pathValue.split(u';', Qt::SkipEmptyParts)) {
        const QString folder = QString(entry).remove(u'"').trimmed();
        if (isDrivePath(folder) || isUncPath(folder))
            folders << folder;
    }
    return folders;
}

} // namespace ibx::WindowsSearchPath
