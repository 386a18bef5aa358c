#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

// A private Firebird SuperServer for tests, listening on a free 127.0.0.1
// port, with its own security database and a random SYSDBA password. It lives
// in a temporary folder that is removed together with the object. The machine's
// Firebird 3.0 unless told otherwise; 4.0 is Debian trixie's, run in a chroot
// (scripts/firebird4-chroot.sh) with its own defaults for login and wire
// encryption, and sees the same paths for the databases in that folder.
//
// Started and driven through scripts/firebird-server.sh (found through the
// compile definition CORVELLA_SOURCE_DIR, the repository root); SQL runs
// through isql-fb as a plain network client. Uses Qt Core only, no database
// client calls, so it can check the application's client code independently.
//
// The server is a separate session (not a child of the test). The destructor
// stops it; if the test process dies without running it (crash, SIGKILL by a
// test timeout), a watchdog started by the script stops the server.
//
// Every failure throws std::runtime_error with the tool output in what().
class FirebirdServer {
public:
    enum class Version { Firebird3_0, Firebird4_0 };

    // The version FB_SERVER_VERSION names ("3.0" or "4.0", as for
    // scripts/firebird-server.sh); 3.0 when it is unset.
    static Version requestedVersion();

    // How clients log in: the version's own login, or the old one only (Legacy_Auth,
    // no wire encryption), as older installations run it; the old login is set up
    // on 3.0 only.
    enum class Login { Current, Legacy };

    explicit FirebirdServer(Version version = requestedVersion(), Login login = Login::Current);
    ~FirebirdServer();

    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    QString server() const; // "127.0.0.1/<port>"
    int port() const;
    qint64 pid() const;       // pid of the firebird process (last one started)
    QString password() const; // SYSDBA password
    QString rootPath() const; // the server's temporary folder

    // "127.0.0.1/<port>:<databasePath>", what a client attaches to.
    QString connectionString(const QString& databasePath) const;

    // True while the firebird process is alive.
    bool isRunning() const;

    // Creates <root>/databases/<name> (dialect 3 unless given, default character
    // set NONE unless given, page size 8192) and runs sqlScript on it if given.
    // Returns the absolute path of the database file.
    QString createDatabase(const QString& name, const QString& sqlScript = {}, int sqlDialect = 3,
                           const QString& defaultCharacterSet = QStringLiteral("NONE"));

    // Runs SQL as SYSDBA (connection character set UTF8, bail on the first
    // error; work not committed explicitly is committed at the end).
    void execSql(const QString& databasePath, const QString& sql);

    // Like execSql with SET HEADING OFF, returning isql's output trimmed, for
    // simple checks, e.g. querySql(db, "select count(*) from mon$attachments
    // where mon$system_flag = 0;") == "2" (the isql connection counts too).
    QString querySql(const QString& databasePath, const QString& sql);

    Version version() const;

    // Creates a login of the server's kind in its security database. user must be
    // a plain identifier (stored in upper case, as Firebird does for unquoted
    // names) or upper-case letters, accented ones included ("MÜLLER", made on a
    // UTF8 connection); any password text (the old login reads its first 8
    // characters).
    void createUser(const QString& user, const QString& password);

    // SIGKILLs the server (for fault tests) and waits until it is gone.
    void kill();

    // Starts the server again on the same port, folder, password and
    // databases; stops it first if it is still running.
    void restart();

    // The server process's stdout/stderr (<root>/firebird.log) plus the end of
    // Firebird's own log, which the Debian build always writes to the shared
    // /var/log/firebird/firebird<version>.log (4.0's inside its chroot); handy
    // for failure messages.
    QString serverLog() const;

private:
    QString runScript(const QStringList& args, const QByteArray& input, int timeoutMs,
                      const QStringList& environment = {});
    void readEnv();
    void stopServer() noexcept;

    Version version_;
    Login login_;
    QTemporaryDir dir_;
    QString root_;
    QString script_;
    int port_ = 0;
    qint64 pid_ = 0;
    qint64 watchdogPid_ = 0;
    QString password_;
    QString chroot_; // empty for the machine's own server
};
