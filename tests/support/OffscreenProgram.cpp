#include "OffscreenProgram.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>

#if !defined(CORVELLA_PROGRAM) || !defined(CORVELLA_PRELOADED_OPERATOR)
#error "CORVELLA_PROGRAM and CORVELLA_PRELOADED_OPERATOR (the built files) must be defined"
#endif

OffscreenProgram::OffscreenProgram(const QString& argument)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVELLA_PRELOADED_OPERATOR));
    // In a sanitizer build the preloaded module comes before the sanitizer runtime in
    // the library list, which is harmless here: the program itself links the runtime.
    const QString sanitizerOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    FProcess.setProcessEnvironment(environment);
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
    // Should the test die before its destructor runs, the program goes with it.
    FProcess.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    FProcess.start(QStringLiteral(CORVELLA_PROGRAM), {argument});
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
    FProcess.waitForFinished(-1);
    readOutput();
}

bool OffscreenProgram::waitForWindow(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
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
        texts << QString::fromUtf8(QByteArray::fromPercentEncoding(classAndText.mid(classAndText.indexOf(' ') + 1)));
    }
    return texts;
}
