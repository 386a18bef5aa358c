// Standalone smoke test of FirebirdServer, not part of the CMake build. From the
// repository root (one command line):
//   g++ -std=c++20 -fPIC -DCORVELLA_SOURCE_DIR="\"$PWD\"" -Itests/support
//       tests/support/firebird_server_smoke.cpp tests/support/FirebirdServer.cpp
//       $(pkg-config --cflags --libs Qt6Core) -o /tmp/firebird_server_smoke
#include "FirebirdServer.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {
// Counts failed checks across the whole run; the exit status is 0 when it stays at zero.
int failures = 0;

// A failure is printed and counted but does not stop the run, so the later checks still report.
void check(bool ok, const char* what, const QString& detail = {})
{
    std::printf("%s: %s %s\n", ok ? "ok" : "FAILED", what, qPrintable(detail));
    if (!ok)
        ++failures;
}
} // namespace

int main()
{
    // Kept outside the try block because both are examined after the server object has been
    // destroyed.
    qint64 pid = 0;
    QString root;
    try {
        FirebirdServer fb;
        pid = fb.pid();
        root = fb.rootPath();
        check(fb.isRunning() && fb.port() > 0 && fb.password().size() == 20, "server started",
              fb.server());
        const QString db = fb.createDatabase(QStringLiteral("smoke.fdb"),
                                             QStringLiteral("create table t(a int);\n"));
        check(QFileInfo(db).isAbsolute() && QFileInfo::exists(db), "database file", db);
        fb.execSql(db, QStringLiteral("insert into t values(1);"));
        check(fb.querySql(db, QStringLiteral("select a from t;")) == QLatin1String("1"),
              "query after insert");
        // Joining both properties into one string lets a single query check them: "3 8192" is
        // dialect 3 and a page size of 8192.
        check(fb.querySql(db, QStringLiteral("select mon$sql_dialect || ' ' || mon$page_size"
                                             " from mon$database;")) == QLatin1String("3 8192"),
              "dialect 3, page size 8192");
        check(fb.querySql(db, QStringLiteral("select trim(rdb$character_set_name) from rdb$database;"))
                  == QLatin1String("NONE"),
              "default character set NONE");

        bool threw = false;
        try {
            fb.execSql(db, QStringLiteral("insert into no_such_table values(1);"));
        } catch (const std::exception& e) {
            // An exception alone is not enough: its message must name the table, in capitals
            // because the server folds unquoted names to upper case.
            threw = QString::fromUtf8(e.what()).contains(QLatin1String("NO_SUCH_TABLE"));
        }
        check(threw, "execSql throws with isql's message");

        // The apostrophe in the password exercises quoting, and the lower-case name is looked up
        // below as ALICE.
        fb.createUser(QStringLiteral("alice"), QStringLiteral("it's secret"));
        check(fb.querySql(fb.rootPath() + QStringLiteral("/security3.fdb"),
                          QStringLiteral("select count(*) from sec$users where sec$user_name = 'ALICE';"))
                  == QLatin1String("1"),
              "createUser");

        // Noted before the kill, to compare afterwards: the restart must keep the port but run as
        // a new process.
        const int port = fb.port();
        const qint64 oldPid = fb.pid();
        fb.kill();
        check(!fb.isRunning(), "killed");
        // Still true from the earlier check, so it has to be cleared or the next one would pass
        // without an exception.
        threw = false;
        try {
            fb.querySql(db, QStringLiteral("select a from t;"));
        } catch (const std::exception&) {
            threw = true;
        }
        check(threw, "query fails while the server is down");
        fb.restart();
        check(fb.isRunning() && fb.port() == port && fb.pid() != oldPid, "restarted on same port");
        // The row inserted before the kill must still be there, so the database file outlived the
        // killed server.
        check(fb.querySql(db, QStringLiteral("select a from t;")) == QLatin1String("1"),
              "query after restart");
        // The restart changed the process, and the final check must look at the one the destructor
        // stops.
        pid = fb.pid();
    } catch (const std::exception& e) {
        // The server object is already destroyed here by unwinding, so the checks below hold for
        // this path too.
        check(false, "exception", QString::fromUtf8(e.what()));
    }
    // After the destructor: no server process (gone or a zombie), no folder.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A missing file gives an empty state, meaning the process is gone. Otherwise the state letter
    // follows the name in parentheses, as in "123 (name) Z 1" for a zombie.
    const QByteArray state = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
    check(pid > 0 && (state.isEmpty() || state.contains(") Z ")), "server stopped by destructor",
          QString::number(pid));
    // If the server never started, root is still empty and pid 0, and both final checks fail
    // instead of passing for want of anything to find.
    check(!root.isEmpty() && !QFileInfo::exists(root), "temporary folder removed", root);
    std::printf("%s\n", failures == 0 ? "PASS" : "FAIL");
    return failures == 0 ? 0 : 1;
}
