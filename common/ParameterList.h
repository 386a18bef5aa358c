#pragma once

#include <QString>
#include <QStringList>

// An ordered list of "name=value" entries with lower-case names. A missing name
// reads as the empty text; setting a name to the empty text removes its entry.
class TParameterList {
public:
    QString value(const QString& name) const;
    // Replaces the entry in place, appends a new one, or removes it for an empty value.
    void setValue(const QString& name, const QString& value);
    // The entry's position, or -1 when the name has none. Names match without regard to case.
    qsizetype indexOfName(const QString& name) const;
    const QStringList& entries() const { return FEntries; }

private:
    QStringList FEntries;
};
