/*
 * Formats log entries on the calling thread, queues them in memory and writes them to disk in a
 * later run on the logger's event loop. log() schedules a run only when none is scheduled or
 * active, and writeLogs() takes entries until the queue is empty. The queue and the two flags
 * change only under the mutex, while logFilePath_ is used by the run alone and so has no lock.
 */
#include "common/file_logger.h"

#include "common/errors.h"
#include "common/app_folders.h"
#include "common/private_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <chrono>
#include <cstdio>

FileLogger &FileLogger::instance()
{
    // The initialiser of a local static runs once even when several threads arrive together. The
    // object is never deleted, so code that logs during static destruction still finds it.
    static FileLogger *logger = [] {
        auto *created = new FileLogger();
        // Entries still queued when the event loop ends are written on the way out.
        if (auto *app = QCoreApplication::instance()) {
            // The first entry may come from a worker thread. Without the move, queued writes would
            // wait on that thread's loop, which may not run at all.
            created->moveToThread(app->thread());
            QObject::connect(app, &QCoreApplication::aboutToQuit, created, [created] { created->flushLogs(); });
        }
        return created;
    }();
    return *logger;
}

FileLogger::FileLogger() = default;

QString FileLogger::formatEntry(const QString &message)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    const qint64 millis = sinceEpoch / 1000;
    const int micros = int(sinceEpoch % 1000);
    QString stamp = QDateTime::fromMSecsSinceEpoch(millis).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Microseconds extend the three millisecond digits: 123456 past the second gives millis ending
    // in 123 and micros 456, hence ".123456". A remainder of 7 is padded to "007"; with 0 the
    // stamp stops at ".123".
    if (micros != 0)
        stamp += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return QLatin1Char('[') + stamp + QStringLiteral("] ") + message + QLatin1Char('\n');
}

void FileLogger::log(const QString &message)
{
    const QString entry = formatEntry(message);
    bool needsWriter = false;
    {
        std::lock_guard lock(mutex_);
        pending_.append(entry);
        // An active run needs no successor: it clears writing_ only under this lock and after
        // finding the queue empty, so it will still take this entry.
        if (!writing_ && !writerScheduled_) {
            writerScheduled_ = true;
            needsWriter = true;
        }
    }
    if (needsWriter)
        scheduleWriter();
}

void FileLogger::logError(const QString &message, const QString &error, const std::optional<QString> &trace)
{
    // Joined into one entry, so that lines from other threads cannot fall between message, error
    // and trace. An empty trace counts as none.
    log(message + QStringLiteral("\nError: ") + error + QStringLiteral("\nTrace: ")
        + (trace && !trace->isEmpty() ? *trace : QStringLiteral("No stack trace")));
}

void FileLogger::scheduleWriter()
{
    // The writer runs later on the logger's loop, so the caller never waits for the disk.
    QMetaObject::invokeMethod(
        this, [this] { writeLogs(); }, Qt::QueuedConnection);
}

void FileLogger::flushLogs()
{
    if (QThread::currentThread() != thread())
        return; // only the logger's own loop writes
    {
        std::lock_guard lock(mutex_);
        if (writing_ || pending_.isEmpty())
            return;
    }
    // The lock must be released by now, since writeLogs() takes the same non-recursive mutex.
    writeLogs();
}

QString FileLogger::getLogFilePath() const
{
    return QDir(appTemporaryPath()).filePath(QString::fromLatin1(kFileName));
}

void FileLogger::initLogFile()
{
    if (!logFilePath_.isEmpty())
        return;
    try {
        const QString path = getLogFilePath();
        ensureParentDirectoryExists(path);
        QFile file(path);
        if (!file.exists())
            file.open(QIODevice::WriteOnly | QIODevice::Append);
        // Entries name books and errors; earlier builds left the file 0644.
        file.setPermissions(privateFilePermissions());
        // Set last: an exception above leaves the path empty, and a later run tries again.
        logFilePath_ = path;
    } catch (const std::exception &) {
        // No temporary folder: entries are dropped until one can be set up.
    }
}

void FileLogger::ensureParentDirectoryExists(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.dir().exists())
        makePrivatePath(info.absolutePath());
}

void FileLogger::checkFileSizeAndRotate()
{
    initLogFile();
    if (logFilePath_.isEmpty())
        return;
    QFile file(logFilePath_);
    // The file can disappear between two entries, so it is set up again with its private
    // permissions before the next one lands in it.
    if (!file.exists()) {
        ensureParentDirectoryExists(logFilePath_);
        file.open(QIODevice::WriteOnly | QIODevice::Append);
        file.setPermissions(privateFilePermissions());
        return;
    }
    if (file.size() <= kSizeLimit)
        return;
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();

    // Lines end at "\n", "\r" or "\r\n"; a final terminator opens no new line.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));

    // Five lines give 3, so the last two stay; a single line gives 1, so only a newline remains.
    // Error entries span several lines, so the cut can fall inside one.
    const qsizetype keepFrom = (lines.size() + 1) / 2; // half the lines, halves rounded up
    const QString kept = lines.mid(keepFrom).join(QLatin1Char('\n')) + QLatin1Char('\n');
    QFile out(logFilePath_);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(kept.toUtf8());
        out.flush();
    }
}

bool FileLogger::appendEntry(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Asked before open(), which creates a missing file in append mode.
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (!existed)
        file.setPermissions(privateFilePermissions());
    const bool written = file.write(bytes) == bytes.size();
    // flush() stands first so that it runs even after a short write. QFile buffers, so a full disk
    // may show only here.
    return file.flush() && written;
}

void FileLogger::writeLogs()
{
    {
        std::lock_guard lock(mutex_);
        writerScheduled_ = false;
        if (writing_)
            return;
        writing_ = true;
    }
    initLogFile();
    for (;;) {
        QString entry;
        {
            std::lock_guard lock(mutex_);
            // The empty check and the clearing of writing_ share one lock. Were they apart, an
            // entry queued in between would see an active run, schedule none and stay unwritten
            // until the next call.
            if (pending_.isEmpty()) {
                writing_ = false;
                return;
            }
            entry = pending_.takeFirst();
        }
        if (logFilePath_.isEmpty())
            continue; // nowhere to write: the entry is dropped
        checkFileSizeAndRotate();
        const QByteArray bytes = entry.toUtf8();
        if (appendEntry(logFilePath_, bytes))
            continue;
        if (QFile::exists(logFilePath_))
            continue; // the file is there but refuses the entry: drop it
        ensureParentDirectoryExists(logFilePath_);
        if (!appendEntry(logFilePath_, bytes)) {
            std::fprintf(stderr, "FileLogger: Failed to write log after creating file: %s\n",
                         qPrintable(QFile(logFilePath_).errorString()));
        }
    }
}

void logInfo(const QString &message, const QString &tag)
{
    if (tag.isEmpty())
        FileLogger::instance().log(message);
    else
        FileLogger::instance().log(QStringLiteral(" [") + tag + QStringLiteral("] ") + message);
}

void logError(const QString &message, const QString &error, const std::optional<QString> &trace)
{
    FileLogger::instance().logError(message, error, trace);
}

void logError(const QString &message, const std::exception &error, const std::optional<QString> &trace)
{
    FileLogger::instance().logError(message, errorText(error), trace);
}
