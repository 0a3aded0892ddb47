/*
 * Drives the shared FileLogger through logInfo and logError, then reads the file back to check its
 * layout, order, size limit and permissions. Entries are queued, so a test has to run the event
 * loop with drainEvents or call flushLogs before readLog can show them. The tests use one logger
 * instance and one path, and their exact line counts rely on starting with an empty log and
 * nothing pending.
 */
#include "common/file_logger.h"

#include "common/errors.h"

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A log that cannot be opened, for instance because it was not written yet, reads as empty text,
// so callers need no separate check for a missing file.
QString readLog()
{
    QFile file(FileLogger::instance().getLogFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Replaces the whole log behind the logger's back. ASSERT_TRUE returns without a value on failure,
// so this helper must stay void. The folder has to exist already, because QFile::open does not
// create it.
void writeLogFile(const QByteArray &bytes)
{
    QFile file(FileLogger::instance().getLogFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Accepts three or six fractional digits. The blank after the bracket belongs to the stamp, so
// removing a match leaves exactly what the logger put behind it.
const QRegularExpression kStamp(QStringLiteral(R"(^\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?\] )"));

} // namespace

TEST(FileLoggerTest, LogLivesInThePrivateTemporaryFolder)
{
    const QString path = FileLogger::instance().getLogFilePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/PimoDesktop/velnor.log")));
    EXPECT_TRUE(path.startsWith(testHomePath() + QStringLiteral("/cache/")));
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // Masks out three group and other bits and expects none of them set; the exact modes are
    // compared in the last test.
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

TEST(FileLoggerTest, EntriesAreQueuedAndWrittenLaterInCallOrder)
{
    logInfo(QStringLiteral("x"));
    logInfo(QStringLiteral("x"), QStringLiteral("webdav"));
    logError(QStringLiteral("m"), QStringLiteral("boom"));
    logError(QStringLiteral("n"), AppException(QStringLiteral("出错了")), QStringLiteral("#0 main"));
    // Nothing has reached the disk on the caller's path.
    EXPECT_FALSE(readLog().contains(QStringLiteral("x")));

    drainEvents();
    const QStringList lines = readLog().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 9); // eight lines and the final line feed
    // These are the lines that begin an entry: two one-line infos, then two errors of three lines
    // each, starting at 2 and 5. The Error and Trace lines carry no stamp.
    for (const int entry : {0, 1, 2, 5})
        EXPECT_TRUE(kStamp.match(lines[entry]).hasMatch()) << lines[entry].toStdString();
    const auto message = [&](int i) { return QString(lines[i]).remove(kStamp); };
    EXPECT_EQ(message(0), QStringLiteral("x"));
    // The leading blank is expected: a tagged entry has one blank from the stamp and another
    // before the tag.
    EXPECT_EQ(message(1), QStringLiteral(" [webdav] x"));
    EXPECT_EQ(message(2), QStringLiteral("m"));
    EXPECT_EQ(lines[3], QStringLiteral("Error: boom"));
    EXPECT_EQ(lines[4], QStringLiteral("Trace: No stack trace"));
    EXPECT_EQ(message(5), QStringLiteral("n"));
    EXPECT_EQ(lines[6], QStringLiteral("Error: 出错了"));
    EXPECT_EQ(lines[7], QStringLiteral("Trace: #0 main"));
    EXPECT_EQ(lines[8], QString());
}

TEST(FileLoggerTest, BurstKeepsOrderAndFlushWritesAtOnce)
{
    for (int i = 0; i < 200; ++i)
        logInfo(QString::number(i));
    FileLogger::instance().flushLogs();
    const QStringList lines = readLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(QString(lines[i]).remove(kStamp), QString::number(i));
    // Flushing with nothing pending does nothing.
    FileLogger::instance().flushLogs();
    // Counting line feeds, not split parts, would also reveal an empty line added by the second
    // flush.
    EXPECT_EQ(readLog().count(QLatin1Char('\n')), 200);
}

TEST(FileLoggerTest, FileAtTheLimitIsKeptAndOneByteMoreIsCut)
{
    // 1,048,576 bytes in 4 lines of 262,144 bytes each (line feed included).
    QByteArray line(262143, 'a');
    line.append('\n');
    writeLogFile(line.repeated(4));
    // The size is checked before the entry is added: at exactly the limit nothing is cut, and the
    // file grows to 5 lines.
    logInfo(QStringLiteral("kept"));
    FileLogger::instance().flushLogs();
    EXPECT_EQ(readLog().count(QLatin1Char('\n')), 5);

    // Now past the limit: 5 lines, the next entry keeps the last 2 and adds itself.
    logInfo(QStringLiteral("after cut"));
    FileLogger::instance().flushLogs();
    const QStringList lines = readLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QString::fromLatin1(line.chopped(1)));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] kept")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("] after cut")));
}

TEST(FileLoggerTest, CutKeepsTheLaterHalfOfLinesWithAnyLineEnd)
{
    struct Case
    {
        QByteArray separator;
        int lineCount;
        int kept;
    };
    // Half the line count, rounded down, survives: 5 lines keep 2, and a single line keeps none.
    const Case cases[] = {{"\n", 4, 2}, {"\n", 5, 2}, {"\r\n", 5, 2}, {"\r", 6, 3}, {"\n", 1, 0}};
    for (const Case &c : cases) {
        QByteArrayList lines;
        // One byte more than an even share per line, plus the digit and the separator, puts the
        // file over the limit for any line count. The leading digit identifies the line after the
        // cut.
        for (int i = 0; i < c.lineCount; ++i)
            lines.append(QByteArray::number(i) + QByteArray((FileLogger::kSizeLimit / c.lineCount) + 1, 'z'));
        writeLogFile(lines.join(c.separator) + c.separator);
        logInfo(QStringLiteral("tail"));
        FileLogger::instance().flushLogs();
        // Splitting at line feeds works for the "\r" case too only if the cut writes the kept
        // lines back with line feeds.
        const QStringList after = readLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(after.size(), c.kept + 1) << c.lineCount << " lines";
        // With 5 lines and 2 kept, the survivors must begin with 3 and 4, so the oldest lines are
        // the ones dropped.
        for (int i = 0; i < c.kept; ++i)
            EXPECT_TRUE(after[i].startsWith(QString::number(c.lineCount - c.kept + i)));
        EXPECT_TRUE(after.last().endsWith(QStringLiteral("] tail")));
    }
}

TEST(FileLoggerTest, DeletedFileAndFolderAreCreatedAgainAndBothStayPrivate)
{
    logInfo(QStringLiteral("first"));
    FileLogger::instance().flushLogs();
    const QString path = FileLogger::instance().getLogFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    // The mask drops Qt's separate owner bits, which are reported beside the user bits. What
    // remains must equal 0600 for the file and 0700 for the folder.
    const auto expectPrivate = [&](const char *when) {
        EXPECT_EQ(QFile::permissions(path) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser) << when;
        EXPECT_EQ(QFile::permissions(folder) & 0x0FFF,
                  QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser)
            << when;
    };
    ASSERT_TRUE(QFile::exists(path));
    expectPrivate("first written");
    // Takes the folder away while the logger is in use, so the next flush has to create both
    // folder and file, with the same private modes.
    ASSERT_TRUE(QDir(folder).removeRecursively());

    logInfo(QStringLiteral("second"));
    FileLogger::instance().flushLogs();
    const QString text = readLog();
    EXPECT_TRUE(text.contains(QStringLiteral("] second\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("first")));
    expectPrivate("created again");
}
