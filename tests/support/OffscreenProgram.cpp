/*
 * Prepares the child's arguments and environment as raw bytes, starts the program from those bytes
 * inside the forked child, and gathers its output in one growing buffer. The waiting and reading
 * methods append whatever has arrived to that buffer; windows and reports are then picked out by
 * scanning it whole for announcement lines. Nothing is ever removed from it, so earlier
 * announcements stay readable after the program has ended.
 */
#include "OffscreenProgram.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>
#include <unistd.h>

#if !defined(CORVELLA_PROGRAM) || !defined(CORVELLA_PRELOADED_OPERATOR)
#error "CORVELLA_PROGRAM and CORVELLA_PRELOADED_OPERATOR (the built files) must be defined"
#endif

OffscreenProgram::OffscreenProgram(const QString& argument)
    : OffscreenProgram(QList<QByteArray>{argument.toLocal8Bit()})
{
}

OffscreenProgram::OffscreenProgram(const QList<QByteArray>& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVELLA_PRELOADED_OPERATOR));
    // In a sanitizer build the preloaded module comes before the sanitizer runtime in
    // the library list, which is harmless here: the program itself links the runtime.
    const QString sanitizerOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Options already set are kept, joined by a colon: "a=1" becomes
    // "a=1:verify_asan_link_order=0".
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") + "verify_asan_link_order=0");

    // QProcess would pass the arguments as text, re-encoded; the child executes the
    // program itself with the exact bytes and this environment instead.
    FArgumentBytes = QList<QByteArray>{CORVELLA_PROGRAM} + arguments;
    for (const QString& variable : environment.toStringList())
        FEnvironmentBytes << variable.toLocal8Bit();
    // The vectors hold bare pointers into the byte arrays of the two lists, so neither list may
    // change once they are filled. execve needs the closing null pointer in both.
    for (QByteArray& argument : FArgumentBytes)
        FArgv.push_back(argument.data());
    FArgv.push_back(nullptr);
    for (QByteArray& variable : FEnvironmentBytes)
        FEnvp.push_back(variable.data());
    FEnvp.push_back(nullptr);

    // Announcements arrive on the error output; merging the channels lets a single readAll fetch
    // them along with the ordinary output.
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    // This runs in the child between fork and exec, where allocating memory could deadlock, so it
    // just makes two system calls on data built beforehand. The death signal is set first because
    // it survives execve, while nothing after a successful execve runs.
    FProcess.setChildProcessModifier([this] {
        // Should the test die before its destructor runs, the program goes with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execve(FArgv[0], FArgv.data(), FEnvp.data());
    });
    FProcess.start(QStringLiteral(CORVELLA_PROGRAM), {});
    if (!FProcess.waitForStarted())
        throw std::runtime_error("cannot start " CORVELLA_PROGRAM ": " + FProcess.errorString().toStdString());
}

OffscreenProgram::~OffscreenProgram()
{
    kill();
}

void OffscreenProgram::kill()
{
    if (FProcess.state() == QProcess::NotRunning)
        return;
    FProcess.kill();
    // SIGKILL cannot be caught, so the wait needs no time limit; what was written before the end
    // is then still collected.
    FProcess.waitForFinished(-1);
    readOutput();
}

bool OffscreenProgram::waitForWindow(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The buffer is searched before the state is tested, so a window announced just before the
    // program ended still counts.
    while (announced("window").isEmpty()) {
        if (FProcess.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        FProcess.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        readOutput();
    }
    return true;
}

int OffscreenProgram::waitForExit(int timeoutMs)
{
    if (!FProcess.waitForFinished(timeoutMs)) {
        kill();
        return -1;
    }
    readOutput();
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}

QStringList OffscreenProgram::reports()
{
    readOutput();
    return announced("report");
}

QByteArray OffscreenProgram::output()
{
    readOutput();
    return FOutput;
}

void OffscreenProgram::readOutput()
{
    FOutput += FProcess.readAll();
}

QStringList OffscreenProgram::announced(const char* kind)
{
    const QByteArray prefix = QByteArray("corvella-operator ") + kind + ' ';
    QStringList texts;
    for (const QByteArray& line : FOutput.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        const QByteArray classAndText = line.sliced(prefix.size());
        // For "corvella-operator report QMessageBox A%0AB" the prefix is cut, then the class up to
        // the first space, and "A%0AB" decodes to two lines. Encoding keeps line feeds out of the
        // raw text, so splitting by line is sound.
        texts << QString::fromUtf8(QByteArray::fromPercentEncoding(classAndText.mid(classAndText.indexOf(' ') + 1)));
    }
    return texts;
}
