#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

// The real program (build/app/Corvella) started with its arguments on the offscreen
// platform, with PreloadedOperator preloaded: the windows and message boxes it shows
// are read from its error output, and each box is closed with "OK". While it runs
// it is a child of the test; the destructor kills it by its pid if it still runs.
class OffscreenProgram {
public:
    explicit OffscreenProgram(const QString& argument);
    // The arguments' bytes reach the program exactly, whatever they are.
    explicit OffscreenProgram(const QList<QByteArray>& arguments);
    ~OffscreenProgram();

    OffscreenProgram(const OffscreenProgram&) = delete;
    OffscreenProgram& operator=(const OffscreenProgram&) = delete;

    qint64 pid() const { return FProcess.processId(); }

    // Waits until the main window is shown (true), or the program ends or the time
    // runs out (false).
    bool waitForWindow(int timeoutMs = 60'000);
    // Waits for the program to end by itself; its exit code, or -1 when it crashed
    // or was still running when the time ran out (it is then killed).
    int waitForExit(int timeoutMs = 60'000);
    // SIGKILL to its pid, then waits until it is gone.
    void kill();

    // "title\nmessage" of every message box shown so far, in order.
    QStringList reports();
    // Everything the program wrote to its output and error output so far.
    QByteArray output();

private:
    QStringList announced(const char* kind);
    void readOutput();

    QProcess FProcess;
    QByteArray FOutput;
    // What the child executes itself, prepared before it is forked.
    QList<QByteArray> FArgumentBytes;
    QList<QByteArray> FEnvironmentBytes;
    std::vector<char*> FArgv;
    std::vector<char*> FEnvp;
};
