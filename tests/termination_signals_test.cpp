// SIGINT and SIGTERM as the program takes them (app/TerminationSignals): blocked in
// its own threads, waited for by one of them, and unblocked again in a child that any
// thread forks, as a library forks a helper, so that the child ends as usual.

#include "app/TerminationSignals.h"

#include <QTest>

#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

class TerminationSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void forkedChildEndsByTheSignal_data();
    void forkedChildEndsByTheSignal();
};

void TerminationSignalsTest::forkedChildEndsByTheSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TerminationSignalsTest::forkedChildEndsByTheSignal()
{
    QFETCH(int, signal);
    const TTerminationSignals terminationSignals;
    pid_t child = -1;
    sigset_t forkingThreadMask;
    // Forked by a thread started after it, as the client library's or Qt's are.
    std::thread([&] {
        pthread_sigmask(SIG_SETMASK, nullptr, &forkingThreadMask);
        child = fork();
        if (child == 0) {
            // The default actions, as after the exec of a helper; should the signal
            // stay blocked, the alarm ends the child instead.
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGINT, SIG_DFL);
            alarm(30);
            for (;;)
                pause();
        }
    }).join();
    QVERIFY(child > 0);
    QVERIFY(sigismember(&forkingThreadMask, signal));

    QCOMPARE(kill(child, signal), 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signal);
}

QTEST_APPLESS_MAIN(TerminationSignalsTest)
#include "termination_signals_test.moc"
