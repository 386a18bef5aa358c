/*
 * Starts a program from the bench's own directory, waits for it and reads its whole standard
 * output as one number. Whatever falls short of that, from a failed start to an unreadable number,
 * becomes an exception.
 */
#include "MemoryChildRunner.h"

#include <QCoreApplication>
#include <QProcess>

#include <stdexcept>

namespace {

constexpr int ChildTimeoutMs = 60'000;

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

double PeakMemoryOfChild(const QString& executable, const QStringList& arguments)
{
    const QString program = QCoreApplication::applicationDirPath() + u'/' + executable;
    QProcess child; // its destructor kills it by its pid if it still runs
    child.start(program, arguments);
    // False too when the program never started, not just on a timeout.
    if (!child.waitForFinished(ChildTimeoutMs)) {
        child.kill();
        child.waitForFinished();
        fail(QStringLiteral("%1 did not finish: %2").arg(program, child.errorString()));
    }
    bool isNumber = false;
    const double kib = child.readAllStandardOutput().trimmed().toDouble(&isNumber);
    // A child can print its number and still crash on the way out, so the exit counts as well as
    // the text.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !isNumber)
        fail(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(child.readAllStandardError())));
    return kib;
}
