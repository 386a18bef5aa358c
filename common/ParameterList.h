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
    // Removes the entry and gives its value, for a secret that one other object is to
    // hold: the entry's characters are overwritten in memory first, so that the list
    // keeps no copy. The empty text when the name has no entry.
    QString takeSecret(const QString& name);
    // The entry's position, or -1 when the name has none. Names match without regard to case.
    qsizetype indexOfName(const QString& name) const;
    const QStringList& entries() const { return FEntries; }

private:
    QStringList FEntries;
};
