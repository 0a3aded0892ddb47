#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <mutex>
#include <optional>

// The application's one diagnostic log, "velnor.log" in the private temporary
// folder. Callers only queue a line; a single writer run on the logger's event
// loop appends the lines in the order they were queued, one flushed append
// each, and cuts the file to the later half of its lines once it grows past
// the size limit.
class FileLogger : public QObject
{
    Q_OBJECT
public:
    static FileLogger &instance();

    static constexpr const char *kFileName = "velnor.log";
    static constexpr qint64 kSizeLimit = 1 << 20;

    // Queues one entry: "[<local ISO-8601 time>] <message>\n". Never blocks on
    // the disk and never fails; may be called from any thread.
    void log(const QString &message);
    void logError(const QString &message, const QString &error, const std::optional<QString> &trace = std::nullopt);

    // Writes the pending entries now unless a writer run is already under way.
    void flushLogs();
    QString getLogFilePath() const;

    // The entry line for a message at the current time (without queuing it).
    static QString formatEntry(const QString &message);

private:
    FileLogger();

    void scheduleWriter();
    void writeLogs();
    void initLogFile();
    static void ensureParentDirectoryExists(const QString &filePath);
    void checkFileSizeAndRotate();
    static bool appendEntry(const QString &path, const QByteArray &bytes);

    std::mutex mutex_; // guards pending_ and writerScheduled_ for callers off the main thread
    QStringList pending_;
    bool writerScheduled_ = false;
    bool writing_ = false;
    QString logFilePath_; // empty until the first writer run sets it up
};

// Queues an information entry; a non-empty tag is put before the message as
// " [tag] ".
void logInfo(const QString &message, const QString &tag = QString());

// Queues an error entry: the message, "\nError: " and the error, "\nTrace: "
// and the trace (or "No stack trace").
void logError(const QString &message, const QString &error, const std::optional<QString> &trace = std::nullopt);
void logError(const QString &message, const std::exception &error, const std::optional<QString> &trace = std::nullopt);
