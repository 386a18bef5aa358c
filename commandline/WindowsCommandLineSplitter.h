#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One argument cut out of a raw command line, with the place each of its characters
// came from, so that a caller can overwrite a part of it in the line itself.
struct TSplitArgument {
    QString text;
    QList<qsizetype> positions; // positions[i] is the index in the line of text[i]
};

// Cuts a raw command line (as Windows keeps it) into arguments by the host's rule,
// not the C runtime's: runs of codes 1 to 32 separate arguments; every double quote
// switches quoting on or off and is dropped, and while quoting is on those codes
// belong to the argument; there is no escape character; an argument made only of
// pairs of double quotes does not count. The program's own name is the first entry.
QList<TSplitArgument> SplitCommandLine(QStringView line);
