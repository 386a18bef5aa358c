#include "FirebirdServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include <csignal>
#include <stdexcept>
#include <sys/types.h>
#include <unistd.h>

#ifndef CORVELLA_SOURCE_DIR
#error "CORVELLA_SOURCE_DIR (the repository root) must be defined"
#endif

namespace {

constexpr int kStartTimeoutMs = 120'000; // the script may try 3 ports, 20 s each
// A 4.0 server's first start on a machine makes its chroot first (debootstrap, apt).
constexpr int kChrootTimeoutMs = 600'000;
constexpr int kSqlTimeoutMs = 300'000;

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

QByteArray readProcFile(qint64 pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A zombie counts as gone: the server is no child of ours, and in containers
// PID 1 may never reap it, so /proc/<pid> can stay after it died.
bool alive(qint64 pid)
{
    if (pid <= 0)
        return false;
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')'); // comm may contain spaces
    return close > 0 && close + 2 < stat.size() && stat.at(close + 2) != 'Z';
}

// The pid checks guard against pid reuse before sending signals.
bool isFirebird(qint64 pid)
{
    return alive(pid) && readProcFile(pid, "comm").trimmed() == "firebird";
}

bool isWatchdog(qint64 pid)
{
    return alive(pid) && readProcFile(pid, "cmdline").contains("_watch");
}

bool waitGone(qint64 pid, int timeoutMs)
{
    for (int waited = 0; alive(pid); waited += 50) {
        if (waited >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// TERM, up to 10 s for a clean shutdown, then KILL.
void terminateProcess(qint64 pid) noexcept
{
    if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0 || waitGone(pid, 10'000))
        return;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    waitGone(pid, 5'000);
}

QString sqlQuote(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString versionText(FirebirdServer::Version version)
{
    return version == FirebirdServer::Version::Firebird4_0 ? QStringLiteral("4.0") : QStringLiteral("3.0");
}

} // namespace

FirebirdServer::Version FirebirdServer::requestedVersion()
{
    const QString requested = qEnvironmentVariable("FB_SERVER_VERSION", QStringLiteral("3.0"));
    if (requested == versionText(Version::Firebird3_0))
        return Version::Firebird3_0;
    if (requested == versionText(Version::Firebird4_0))
        return Version::Firebird4_0;
    fail(QStringLiteral("FirebirdServer: FB_SERVER_VERSION must be 3.0 or 4.0, not '%1'").arg(requested));
}

FirebirdServer::FirebirdServer(Version version, Login login)
    : version_(version), login_(login), dir_(QDir::tempPath() + QStringLiteral("/corvella-fb-XXXXXX")),
      script_(QStringLiteral(CORVELLA_SOURCE_DIR "/scripts/firebird-server.sh"))
{
    if (!dir_.isValid())
        fail(QStringLiteral("FirebirdServer: cannot create a temporary folder: ") + dir_.errorString());
    // The script resolves symlinks (pwd -P); use the same spelling.
    root_ = QFileInfo(dir_.path()).canonicalFilePath();
    try {
        // Before the start, which hands the folder to a 4.0 server's own user.
        QDir(root_).mkdir(QStringLiteral("databases"));
        runScript({QStringLiteral("start"), root_}, {},
                  kStartTimeoutMs + (version == Version::Firebird4_0 ? kChrootTimeoutMs : 0),
                  {QStringLiteral("FB_SERVER_VERSION=") + versionText(version),
                   login == Login::Legacy ? QStringLiteral("FB_LOGIN=legacy") : QStringLiteral("FB_LOGIN=srp")});
        readEnv();
    } catch (...) {
        // The script may have been stopped half-way: it writes the pid of a
        // launched server to firebird.pid before waiting for it.
        if (pid_ == 0)
            pid_ = readText(root_ + QStringLiteral("/firebird.pid")).trimmed().toLongLong();
        stopServer();
        throw;
    }
}

FirebirdServer::~FirebirdServer()
{
    stopServer();
}

void FirebirdServer::stopServer() noexcept
{
    // Watchdog first: it is sure to be alive while the server runs, so its pid
    // cannot have been reused yet.
    if (isWatchdog(watchdogPid_))
        ::kill(static_cast<pid_t>(watchdogPid_), SIGTERM);
    if (isFirebird(pid_))
        terminateProcess(pid_);
}

QString FirebirdServer::server() const
{
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}

int FirebirdServer::port() const
{
    return port_;
}

qint64 FirebirdServer::pid() const
{
    return pid_;
}

QString FirebirdServer::password() const
{
    return password_;
}

QString FirebirdServer::rootPath() const
{
    return root_;
}

QString FirebirdServer::connectionString(const QString& databasePath) const
{
    return server() + QLatin1Char(':') + databasePath;
}

FirebirdServer::Version FirebirdServer::version() const
{
    return version_;
}

bool FirebirdServer::isRunning() const
{
    return isFirebird(pid_);
}

QString FirebirdServer::createDatabase(const QString& name, const QString& sqlScript, int sqlDialect,
                                       const QString& defaultCharacterSet)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        fail(QStringLiteral("FirebirdServer::createDatabase: bad name '%1'").arg(name));
    const QString path = root_ + QStringLiteral("/databases/") + name;
    QStringList args{QStringLiteral("create-db"), root_, path};
    QTemporaryFile scriptFile(root_ + QStringLiteral("/create-XXXXXX.sql"));
    if (!sqlScript.isEmpty()) {
        if (!scriptFile.open() || scriptFile.write(sqlScript.toUtf8()) < 0 || !scriptFile.flush())
            fail(QStringLiteral("FirebirdServer::createDatabase: cannot write ") + scriptFile.fileName());
        args << scriptFile.fileName();
    }
    runScript(args, {}, kSqlTimeoutMs,
              {QStringLiteral("FB_SQL_DIALECT=%1").arg(sqlDialect),
               QStringLiteral("FB_DEFAULT_CHARSET=") + defaultCharacterSet});
    return path;
}

void FirebirdServer::execSql(const QString& databasePath, const QString& sql)
{
    runScript({QStringLiteral("sql"), root_, databasePath}, sql.toUtf8(), kSqlTimeoutMs);
}

QString FirebirdServer::querySql(const QString& databasePath, const QString& sql)
{
    const QByteArray input = "SET HEADING OFF;\n" + sql.toUtf8();
    return runScript({QStringLiteral("sql"), root_, databasePath}, input, kSqlTimeoutMs).trimmed();
}

void FirebirdServer::createUser(const QString& user, const QString& password)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    static const QRegularExpression accented(QStringLiteral("^[\\p{Lu}][\\p{Lu}0-9_$]{0,62}$"));
    const bool plain = identifier.match(user).hasMatch();
    if (!plain && !accented.match(user).hasMatch())
        fail(QStringLiteral("FirebirdServer::createUser: neither a plain identifier nor upper-case letters: '%1'")
                 .arg(user));
    // The security database accepts remote connections (no RemoteAccess =
    // false entry in our databases.conf), so no user database is needed. The
    // statement crosses as UTF-8 (isql's connection is UTF8); an accented name is
    // quoted, as Firebird takes only ASCII letters unquoted.
    execSql(root_ + QStringLiteral("/security%1.fdb").arg(versionText(version_).section(u'.', 0, 0)),
            QStringLiteral("create user %1 password %2 using plugin %3;\n")
                .arg(plain ? user : u'"' + user + u'"', sqlQuote(password),
                     login_ == Login::Legacy ? QStringLiteral("Legacy_UserManager") : QStringLiteral("Srp")));
}

void FirebirdServer::kill()
{
    if (!isFirebird(pid_))
        return;
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    if (!waitGone(pid_, 10'000))
        fail(QStringLiteral("FirebirdServer::kill: process %1 still alive").arg(pid_));
    // The watchdog notices the dead server and ends by itself within 1 s.
}

void FirebirdServer::restart()
{
    try {
        runScript({QStringLiteral("restart"), root_}, {}, kStartTimeoutMs);
        readEnv();
    } catch (...) {
        // As in the constructor: never leave a half-started server behind.
        const qint64 launched = readText(root_ + QStringLiteral("/firebird.pid")).trimmed().toLongLong();
        if (isFirebird(launched))
            terminateProcess(launched);
        throw;
    }
}

QString FirebirdServer::serverLog() const
{
    // The Debian build writes Firebird's own log to a fixed system file shared
    // by all servers; its end is what matters for a failure message.
    QString systemLog =
        readText(chroot_ + QStringLiteral("/var/log/firebird/firebird%1.log").arg(versionText(version_)));
    if (systemLog.size() > 8000)
        systemLog = systemLog.right(8000);
    return readText(root_ + QStringLiteral("/firebird.log")) + systemLog;
}

QString FirebirdServer::runScript(const QStringList& args, const QByteArray& input, int timeoutMs,
                                  const QStringList& environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    // The watchdog stops the server when this process is gone.
    env.insert(QStringLiteral("FB_WATCH_PID"), QString::number(::getpid()));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Own process group, so a timeout can kill the script and its isql child.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QStringLiteral("bash"), QStringList{script_} + args);
    if (!process.waitForStarted())
        fail(QStringLiteral("FirebirdServer: cannot run %1: %2").arg(script_, process.errorString()));
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();

    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(5'000);
    }
    const QString output = QString::fromUtf8(process.readAll());
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        fail(QStringLiteral("FirebirdServer: '%1 %2' %3:\n%4")
                 .arg(script_, args.join(QLatin1Char(' ')),
                      finished ? QStringLiteral("failed (exit code %1)").arg(process.exitCode())
                               : QStringLiteral("timed out"),
                      output));
    return output;
}

void FirebirdServer::readEnv()
{
    const QString text = readText(root_ + QStringLiteral("/server.env"));
    int port = 0;
    qint64 pid = 0;
    qint64 watchdog = 0;
    QString password;
    // Only the simple values are read; FB_ROOT (shell-quoted) is root_ anyway.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("FB_PORT"))
            port = value.toInt();
        else if (key == QLatin1String("FB_PID"))
            pid = value.toLongLong();
        else if (key == QLatin1String("FB_WATCHDOG_PID"))
            watchdog = value.toLongLong();
        else if (key == QLatin1String("FB_PASSWORD"))
            password = value;
        else if (key == QLatin1String("FB_CHROOT"))
            chroot_ = value; // a plain path, as firebird4-chroot.sh makes it
    }
    // Take the pids first: even a broken file must not hide a running server.
    if (pid > 0)
        pid_ = pid;
    watchdogPid_ = watchdog;
    if (port <= 0 || pid <= 0 || password.isEmpty())
        fail(QStringLiteral("FirebirdServer: incomplete %1/server.env:\n%2").arg(root_, text));
    port_ = port;
    password_ = password;
}
