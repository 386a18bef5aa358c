#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A start that is expected to fail, made both ways: the dialog in-process, from the
// first argument, and the real program, with all the arguments.
struct FailedStart {
    bool dialogReady = false;
    QStringList dialogReports;  // "title\ntext" each
    QByteArray argumentMemory;  // the first argument as the dialog left it
    QStringList programReports; // "title\ntext" each
    int programExitCode = -1;
    QByteArray programOutput;
};

FailedStart StartBothWays(const QList<QByteArray>& arguments);
