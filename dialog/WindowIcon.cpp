/*
 * Gathers the embedded PNGs that match into one icon, null when none does.
 */
#include "WindowIcon.h"

#include <QDir>

QIcon CorvellaWindowIcon()
{
    const QDir images(QStringLiteral(":/icons"), QStringLiteral("corvella-*.png"));
    QIcon icon;
    for (const QString& name : images.entryList(QDir::Files))
        icon.addFile(images.filePath(name));
    return icon;
}
