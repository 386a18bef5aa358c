/*
 * Keeps the parameters as "name=value" strings in one list, and every access finds its entry
 * through indexOfName. Since setValue looks a name up before adding it, a name holds one entry at
 * most, whatever its case.
 */
#include "ParameterList.h"

qsizetype TParameterList::indexOfName(const QString& name) const
{
    for (qsizetype index = 0; index < FEntries.size(); ++index) {
        const QString& entry = FEntries[index];
        const qsizetype equals = entry.indexOf(u'=');
        // The first equals sign ends the name, so a value may contain others: "dbpassword=a=b"
        // reads as "a=b".
        if (QStringView(entry).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

QString TParameterList::value(const QString& name) const
{
    const qsizetype index = indexOfName(name);
    if (index < 0)
        return {};
    const QString& entry = FEntries[index];
    return entry.mid(entry.indexOf(u'=') + 1);
}

void TParameterList::setValue(const QString& name, const QString& value)
{
    const qsizetype index = indexOfName(name);
    if (value.isEmpty()) {
        if (index >= 0)
            FEntries.removeAt(index);
    } else if (index >= 0) {
        FEntries[index] = name.toLower() + u'=' + value;
    } else {
        FEntries << name.toLower() + u'=' + value;
    }
}

QString TParameterList::takeSecret(const QString& name)
{
    const qsizetype index = indexOfName(name);
    if (index < 0)
        return {};
    QString& entry = FEntries[index];
    // Copied out before the fill, which would otherwise blank the result too; removal comes last
    // because it invalidates `entry`.
    QString secret = entry.mid(entry.indexOf(u'=') + 1);
    entry.fill(u'\0');
    FEntries.removeAt(index);
    return secret;
}
