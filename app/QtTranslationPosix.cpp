#include "QtTranslation.h"

#include <QLibraryInfo>

// The Qt the program runs on knows its own: /usr/share/qt6/translations on Debian.
QString QtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}
