/*
 * Drives the Qt event loop from test code, by condition, by a fixed number of passes or until it
 * falls quiet, and launches this test program again as a child process whose output is watched for
 * a marker.
 */
#include "support/test_environment.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QThread>

bool processEventsUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout.
    while (!condition()) {
        if (timer.elapsed() >= timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        // processEvents() returns at once when nothing is pending; the pause keeps the wait from
        // spinning.
        QThread::msleep(1);
    }
    return true;
}

void drainEvents()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void runUntilQuiet()
{
    QAbstractEventDispatcher *dispatcher = QCoreApplication::eventDispatcher();
    int quietPasses = 0;
    // The cap on passes ends the loop even if handlers queue work forever.
    for (int pass = 0; pass < 10000 && quietPasses < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        // A busy pass restarts the count: quiet, quiet, busy, quiet, quiet, quiet stops after six
        // passes.
        quietPasses = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : quietPasses + 1;
    }
    drainEvents();
}

QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

bool startTestChild(QProcess &child, const QString &filter, const QList<std::pair<QString, QString>> &variables,
                    const QByteArray &ready, int patienceMs, QByteArray &output)
{
    QProcessEnvironment environment = childTestEnvironment();
    for (const auto &[name, value] : variables)
        environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    output.clear();
    if (!child.waitForStarted(patienceMs))
        return false;
    // Starts counting only after the launch, which had its own `patienceMs`.
    const QDeadlineTimer patience(patienceMs);
    // The search covers all output gathered so far, so a marker split between two reads is still
    // found.
    while (!output.contains(ready) && child.state() == QProcess::Running && !patience.hasExpired()) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    // Checked before the child's state matters: one that printed the marker and then ended still
    // counts as ready.
    if (output.contains(ready))
        return true;
    output += child.readAllStandardError();
    return false;
}
