/*
 * Checks packing and unpacking of single-file ZIP archives through FileUtil and ZipArchive,
 * including damaged, oversized and missing input. The archives to be read come from a small writer
 * in this file or from outside programs, so a mistake shared by the library's packing and
 * unpacking cannot hide. Files are written to the temporary folder, and the failure tests count
 * the files there before and after to show that nothing is left behind. FileUtil deletes its input
 * on success and keeps it on failure, and the tests check both.
 */
#include "common/errors.h"
#include "common/file_util.h"
#include "common/file_util_fixture.h"
#include "common/zip_archive.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Computes the CRC-32 that ZIP stores for each entry, bit by bit and without a table. The register
// starts with all bits set and is inverted at the end, so empty content gives 0.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        // Without the cast a byte of 0x80 or more could be sign-extended where char is signed and
        // would disturb the upper 24 bits.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// ZIP numbers are little-endian whatever the host is, so the low byte goes first.
void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04, which begin with "PK".
void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}

// A plain ZIP writer with stored entries, so that the archives read here do
// not come from the library under test.
QByteArray storedArchive(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    QByteArray archive;
    QByteArray directory;
    for (const auto &[name, content] : entries) {
        // Taken before the header is written, because the directory record has to point to the
        // start of the local header.
        const quint32 offset = quint32(archive.size());
        const quint32 crc = crc32Of(content);
        put32(archive, 0x04034b50);
        put16(archive, 10);
        put16(archive, 0);
        put16(archive, 0); // stored
        put16(archive, 0);
        put16(archive, 0x21);
        put32(archive, crc);
        put32(archive, quint32(content.size()));
        put32(archive, quint32(content.size()));
        put16(archive, quint16(name.size()));
        put16(archive, 0);
        archive.append(name);
        archive.append(content);

        // The record in the central directory repeats the checksum, sizes and name of the local
        // header. Records are collected apart and appended after the last entry, where the format
        // wants them.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(content.size()));
        put32(directory, quint32(content.size()));
        put16(directory, quint16(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, name.endsWith('/') ? 0x10 : 0);
        put32(directory, offset);
        directory.append(name);
    }
    // Has to be read before the directory is appended, or it would point past its start.
    const quint32 directoryOffset = quint32(archive.size());
    archive.append(directory);
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // The number of entries is written twice, for this disk and for the whole archive, which are
    // the same in an archive of one part.
    put16(archive, quint16(entries.size()));
    put16(archive, quint16(entries.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}

class ZipArchiveTest : public ::testing::Test
{
protected:
};

TEST_F(ZipArchiveTest, PackedFileComesBackWithItsBytes)
{
    // The length 16 is given because the text ends in a zero byte, which the constructor without a
    // length would take as the end. Repeated 5000 times it makes 80000 bytes; the other case is an
    // empty file, which still has to give a valid entry.
    for (const QByteArray &content : {QByteArray(), QByteArray("SQLite format 3\0", 16).repeated(5000)}) {
        const QString source = writeTemporaryFile(QStringLiteral("x.db"), content);
        const QString archive = FileUtil::zipFile(source);
        EXPECT_TRUE(archive.endsWith(QStringLiteral(".zip")));
        EXPECT_FALSE(QFileInfo::exists(source)) << "the source is deleted";

        // The local header as the ZIP format lays it out: one deflated
        // entry named after the source.
        const QByteArray bytes = readTestFile(archive);
        // The fixed part of the local header is 30 bytes long, so this makes the reads at offsets
        // 8 and 26 stay inside the data.
        ASSERT_GT(bytes.size(), 30);
        EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData()), 0x04034b50u);
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 8), 8) << "deflate";
        const int nameLength = qFromLittleEndian<quint16>(bytes.constData() + 26);
        EXPECT_EQ(bytes.mid(30, nameLength), QByteArray("x.db"));
        EXPECT_EQ(bytes.count(QByteArray("PK\x01\x02", 4)), 1) << "exactly one entry";

        const QString extracted = FileUtil::unzipFile(archive);
        EXPECT_TRUE(extracted.endsWith(QStringLiteral(".tmp")));
        EXPECT_EQ(readTestFile(extracted), content);
        EXPECT_FALSE(QFileInfo::exists(archive)) << "the archive is deleted";
    }
}

TEST_F(ZipArchiveTest, FirstFileEntryIsExtracted)
{
    // A directory entry is passed over to reach the first file, further files are ignored, and an
    // empty file is a valid result and not a failure.
    const struct
    {
        const char *name;
        QList<std::pair<QByteArray, QByteArray>> entries;
        QByteArray expected;
    } cases[] = {
        {"directory first", {{"data/", ""}, {"data/kelvarin.db", "the database"}}, "the database"},
        {"two files", {{"first.db", "first"}, {"second.db", "second"}}, "first"},
        {"empty file", {{"empty.db", ""}}, ""},
    };
    for (const auto &testCase : cases) {
        const QString archive = writeTemporaryFile(QStringLiteral("in.zip"), storedArchive(testCase.entries));
        const QString extracted = FileUtil::unzipFile(archive);
        EXPECT_EQ(readTestFile(extracted), testCase.expected) << testCase.name;
    }
}

TEST_F(ZipArchiveTest, ArchivesWithoutUsableFileFailAndStay)
{
    QByteArray damaged = storedArchive({{"a.db", "some database content"}});
    // The header takes 30 bytes and the name "a.db" 4, so the content starts at 34 and this is its
    // seventh byte. The sizes stay right and only the checksum can show the damage.
    damaged[40] = char(damaged[40] ^ 0x55); // inside the stored content: the CRC no longer holds
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"only directories", storedArchive({{"a/", ""}, {"a/b/", ""}})},
        {"not an archive", QByteArray("plain text, no archive")},
        {"damaged content", damaged},
    };
    for (const auto &testCase : cases) {
        const QString archive = writeTemporaryFile(QStringLiteral("bad.zip"), testCase.bytes);
        // Counted after the archive was written, so the archive is included. An equal count
        // afterwards means that the failed extraction left no partial file.
        const int filesBefore = int(QDir(directories().temporaryPath()).entryList(QDir::Files).size());
        try {
            FileUtil::unzipFile(archive);
            ADD_FAILURE() << testCase.name << " unzipped";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("解压文件失败")) << testCase.name;
        }
        EXPECT_TRUE(QFileInfo::exists(archive)) << testCase.name;
        EXPECT_EQ(QDir(directories().temporaryPath()).entryList(QDir::Files).size(), filesBefore) << testCase.name;
    }
}

// Sizes as a crafted archive declares them: the entry's header promises far
// more than any backup holds.
TEST_F(ZipArchiveTest, AnArchiveDeclaringMoreThanTheCeilingIsRefusedBeforeExtracting)
{
    QByteArray bytes = storedArchive({{"big.db", "tiny"}});
    const quint32 declared = 0xF0000000u;
    ASSERT_GT(declared, ZipArchive::kExpandedSizeCeiling);
    // The uncompressed size is at offset 22 of the local header and at offset 24 of the directory
    // record. Both are changed so that the two agree, whichever one a reader takes. The value
    // stays below 0xFFFFFFFF, which ZIP64 uses as a marker for a size stored elsewhere.
    qToLittleEndian(declared, bytes.data() + 22);
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    qToLittleEndian(declared, bytes.data() + central + 24);
    const QString archive = writeTemporaryFile(QStringLiteral("big.zip"), bytes);
    const int filesBefore = int(QDir(directories().temporaryPath()).entryList(QDir::Files).size());
    try {
        FileUtil::unzipFile(archive);
        ADD_FAILURE() << "unzipped";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("文件过大，解压后会超出可用空间或上限"));
    }
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_EQ(QDir(directories().temporaryPath()).entryList(QDir::Files).size(), filesBefore);
}

TEST_F(ZipArchiveTest, ExtractionStreamsToTheTargetAndStopsAtTheLimit)
{
    // Zeros deflate to almost nothing: a small archive, a large entry.
    const QByteArray content(3 << 20, '\0');
    const QString archive
        = writeTemporaryFile(QStringLiteral("zeros.zip"), ZipArchive::packOne(QStringLiteral("z.db"), content));
    // The entry expands to 3 MiB, or 3145728 bytes, from less than 64 KiB, so the size of the
    // archive says nothing about the room it needs.
    ASSERT_LT(QFileInfo(archive).size(), 64 << 10);
    const QString target = QDir(directories().temporaryPath()).filePath(QStringLiteral("zeros.out"));

    const struct
    {
        const char *name;
        quint64 limit;
        // The limit is inclusive: an entry of exactly that size is extracted, and one byte less
        // refuses it.
        bool extracts;
    } cases[] = {
        {"room to spare", quint64(content.size()) + 1, true},
        {"exactly the size", quint64(content.size()), true},
        {"one byte short", quint64(content.size()) - 1, false},
        {"no room", 0, false},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A file left by the row before would make the check that a refused extraction leaves no
        // target fail.
        QFile::remove(target);
        if (testCase.extracts) {
            EXPECT_EQ(ZipArchive::extractFirstFile(archive, target, testCase.limit), QStringLiteral("z.db"));
            EXPECT_EQ(readTestFile(target), content);
            // Qt reports the rights of the owner and of the current user in separate bits. The
            // mask drops the owner bits and keeps user, group and others, so any access for group
            // or others fails the comparison.
            EXPECT_EQ(QFile::permissions(target) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
        } else {
            EXPECT_THROW(ZipArchive::extractFirstFile(archive, target, testCase.limit), ExpandedSizeError);
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
    // The limit depends on the folder but can never exceed the fixed ceiling.
    EXPECT_LE(ZipArchive::expandedSizeLimit(directories().temporaryPath()), ZipArchive::kExpandedSizeCeiling);
}

// Archives of other writers that a restore may meet: `zip` writing to a pipe
// (sizes after the data, 64-bit fields in the local header) and Python's
// zipfile with the 64-bit extension forced.
TEST_F(ZipArchiveTest, StreamedAndSixtyFourBitArchivesOfOtherWritersAreRead)
{
    const QByteArray content = QByteArray("SQLite format 3\0", 16).repeated(3000);
    const struct
    {
        const char *name;
        QString program;
        QStringList arguments;
    } writers[] = {
        {"zip from a pipe", QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-"), QStringLiteral("-")}},
        {"zipfile, zip64 forced",
         QStringLiteral("python3"),
         {QStringLiteral("-c"),
          QStringLiteral("import sys, zipfile, io\n"
                         "out = io.BytesIO()\n"
                         "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                         "    with z.open('x.db', 'w', force_zip64=True) as f: f.write(sys.stdin.buffer.read())\n"
                         "sys.stdout.buffer.write(out.getvalue())")}},
    };
    for (const auto &writer : writers) {
        SCOPED_TRACE(writer.name);
        QProcess process;
        process.start(writer.program, writer.arguments);
        ASSERT_TRUE(process.waitForStarted());
        process.write(content);
        // Both programs read until their input ends, so without closing the channel they would not
        // finish and the wait below would run into its limit of one minute.
        process.closeWriteChannel();
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        const QString archive = writeTemporaryFile(QStringLiteral("other.zip"), process.readAllStandardOutput());
        const QString extracted = FileUtil::unzipFile(archive);
        EXPECT_EQ(readTestFile(extracted), content);
        // unzipFile removes the archive but leaves its result to the caller, so the extracted file
        // is deleted here before the next writer runs.
        QFile::remove(extracted);
    }
}

TEST_F(ZipArchiveTest, MissingFilesFailBeforeAnyWork)
{
    const QString missing = QDir(directories().temporaryPath()).filePath(QStringLiteral("missing"));
    // Both functions take a path and share one signature, so a single loop can call them through a
    // pointer. Each has to report the missing file with the same message, not with its own packing
    // or unpacking error.
    for (const auto operation : {&FileUtil::zipFile, &FileUtil::unzipFile}) {
        try {
            operation(missing);
            ADD_FAILURE() << "worked on a missing file";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("文件不存在"));
        }
    }
}

} // namespace
