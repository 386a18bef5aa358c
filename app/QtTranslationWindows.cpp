#include "QtTranslation.h"

#include <QCoreApplication>

// Qt's own idea of the folder is relative to where it was built; the program ships
// the file beside itself.
QString QtTranslationsFolder()
{
    return QCoreApplication::applicationDirPath();
}
