#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <QtGlobal>

// Runs a shell command line to the end and gives its time in seconds; a
// failing reference stops the benchmark, whose figures would mean nothing.
inline double runShell(const QString &command)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(-1);
    if (process.exitCode() != 0)
        qFatal("shell reference failed: %s", process.readAllStandardError().constData());
    return timer.nsecsElapsed() / 1e9;
}
