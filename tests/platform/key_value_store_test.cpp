/*
 * Exercises the JSON key-value store with real files in temporary folders. Values live in memory
 * and are read back at once, while a data file and an identical backup follow on a later event
 * loop turn or through save(). Calling open() again on the same folder plays a restart, and the
 * tests damage files between two opens to see which copy is used. The store is one instance for
 * the whole process, so each test opens its own folder first.
 */
#include "platform/key_value_store.h"

#include "platform/standard_directories.h"
#include "support/deep_json.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A file that cannot be opened reads as empty bytes, so a wait can poll a path that is missing for
// a while.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(KeyValueStoreTest, ReadsSeeWritesAtOnceAndTheFilesFollowOnTheNextTurn)
{
    QTemporaryDir folder;
    KeyValueStore &store = KeyValueStore::instance();
    store.open(folder.path());
    EXPECT_FALSE(store.readBool(QStringLiteral("launch_completed")));

    store.write(QStringLiteral("launch_completed"), true);
    store.write(QStringLiteral("kStorageProfile"), KeyValueStore::Json {{"id", 12}, {"rate", 100.0}});
    EXPECT_TRUE(store.readBool(QStringLiteral("launch_completed")));
    EXPECT_EQ(store.read(QStringLiteral("kStorageProfile"))["id"], 12);

    const QString dataPath = QDir(folder.path()).filePath(QString::fromLatin1(KeyValueStore::kDataFileName));
    const QString backupPath = QDir(folder.path()).filePath(QString::fromLatin1(KeyValueStore::kBackupFileName));
    // No event has been processed since the writes, so nothing may be on disk yet.
    EXPECT_FALSE(QFile::exists(dataPath));
    // The wait watches the data file only, so the backup must be complete by the time it ends.
    ASSERT_TRUE(processEventsUntil([&] { return QFile::exists(dataPath); }));
    EXPECT_EQ(fileBytes(dataPath), fileBytes(backupPath));
    // A whole-number double keeps its decimal part. Written as 100 it would come back as an
    // integer.
    EXPECT_TRUE(fileBytes(dataPath).contains("100.0"));
    // Qt reports Owner bits besides the User bits; the mask drops them and keeps user, group and
    // other. Only the user may read and write the files.
    for (const QString &path : {dataPath, backupPath})
        EXPECT_EQ(QFile::permissions(path) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST(KeyValueStoreTest, OnlyABooleanTrueCountsAsTrue)
{
    QTemporaryDir folder;
    KeyValueStore &store = KeyValueStore::instance();
    store.open(folder.path());
    // These are near misses that a lenient conversion might accept, such as the text "true", the
    // number 1 or an array holding true.
    const KeyValueStore::Json notTrue[] = {"true", 1, nullptr, false, KeyValueStore::Json::array({true})};
    for (const auto &value : notTrue) {
        store.write(QStringLiteral("launch_completed"), value);
        EXPECT_FALSE(store.readBool(QStringLiteral("launch_completed"))) << value.dump();
    }
}

TEST(KeyValueStoreTest, ReopenedStoreHasItsValuesAndABrokenDataFileFallsBackToTheBackup)
{
    QTemporaryDir folder;
    KeyValueStore &store = KeyValueStore::instance();
    store.open(folder.path());
    store.write(QStringLiteral("key_language"), "en_US");
    // Removing a key that was not there must leave the other values alone.
    store.remove(QStringLiteral("missing"));
    // save() writes without waiting for the event loop, so the open() that follows finds the
    // files.
    store.save();

    store.open(folder.path());
    EXPECT_EQ(store.readString(QStringLiteral("key_language")), QStringLiteral("en_US"));

    const QString dataPath = QDir(folder.path()).filePath(QString::fromLatin1(KeyValueStore::kDataFileName));
    QFile data(dataPath);
    ASSERT_TRUE(data.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The JSON breaks off inside a key, like a write that was cut short. The backup from save() is
    // still whole.
    data.write("{\"key_lang");
    data.close();
    store.open(folder.path());
    EXPECT_EQ(store.readString(QStringLiteral("key_language")), QStringLiteral("en_US"));
    // The good copy is written back over the broken one.
    ASSERT_TRUE(processEventsUntil([&] { return fileBytes(dataPath).contains("en_US"); }));

    store.remove(QStringLiteral("key_language"));
    EXPECT_FALSE(store.hasData(QStringLiteral("key_language")));
    EXPECT_EQ(store.readString(QStringLiteral("key_language"), QStringLiteral("zh_CN")), QStringLiteral("zh_CN"));
}

// Two rounds: with a good backup its values are served, and without one the store starts empty
// instead of failing.
TEST(KeyValueStoreTest, DeeplyNestedDataFileIsUnreadableAndTheBackupServes)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    // ASSERT_TRUE leaves only the lambda, so a failed open marks the test as failed but does not
    // stop it.
    const auto writeFile = [&](const char *name, const std::string &bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), qint64(bytes.size()));
    };
    writeFile(KeyValueStore::kDataFileName, objectWithDeepMember("kStorageProfile"));
    writeFile(KeyValueStore::kBackupFileName, R"({"key_language":"en_US"})");
    KeyValueStore &store = KeyValueStore::instance();
    store.open(folder.path());
    // The backup replaces the data file as a whole, so nothing from the deep file shows up beside
    // its values.
    EXPECT_TRUE(store.read(QStringLiteral("kStorageProfile")).is_null());
    EXPECT_EQ(store.readString(QStringLiteral("key_language")), QStringLiteral("en_US"));

    QFile::remove(dir.filePath(QString::fromLatin1(KeyValueStore::kBackupFileName)));
    // The file is written again because an open that falls back to the backup also repairs the
    // data file.
    writeFile(KeyValueStore::kDataFileName, objectWithDeepMember("kStorageProfile"));
    store.open(folder.path());
    EXPECT_FALSE(store.hasData(QStringLiteral("kStorageProfile")));
}

TEST(KeyValueStoreTest, UnreadableFilesAreKeptAsideUnderADatedNameBeforeStartingEmpty)
{
    // The explicit length of 9 keeps the leading zero byte, which would otherwise end the string
    // at once. "[1, 2, 3]" is valid JSON but no object, so it counts as unreadable too. With
    // nullopt no backup file is created at all.
    const struct
    {
        const char *name;
        QByteArray data;
        std::optional<QByteArray> backup;
    } cases[] = {
        {"both broken", "{\"launch_completed\": tr", QByteArray("\x00\x01garbage", 9)},
        {"broken, no backup", "[1, 2, 3]", std::nullopt},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir folder;
        const QDir dir(folder.path());
        const auto put = [&](const char *name, const QByteArray &bytes) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        put(KeyValueStore::kDataFileName, testCase.data);
        if (testCase.backup)
            put(KeyValueStore::kBackupFileName, *testCase.backup);

        KeyValueStore &store = KeyValueStore::instance();
        store.open(folder.path());
        EXPECT_FALSE(store.readBool(QStringLiteral("launch_completed")));
        store.write(QStringLiteral("key_language"), "en_US");
        // Saving takes the usual names, so the broken files must have been moved aside before this
        // or their bytes would be lost.
        store.save();

        const QString stamp = QStringLiteral(R"(\.unreadable-\d{8}-\d{6}$)");
        const auto keptCopy = [&](const char *name) -> QByteArray {
            // The name is escaped so that a dot in it matches only a dot.
            const QRegularExpression pattern(QRegularExpression::escape(QString::fromLatin1(name)) + stamp);
            const QStringList found = dir.entryList(QDir::Files).filter(pattern);
            // No copy or several give a marker text that equals none of the test data, so the
            // comparison fails in either case.
            return found.size() == 1 ? fileBytes(dir.filePath(found.first())) : QByteArray("<no single copy>");
        };
        EXPECT_EQ(keptCopy(KeyValueStore::kDataFileName), testCase.data);
        if (testCase.backup) {
            EXPECT_EQ(keptCopy(KeyValueStore::kBackupFileName), *testCase.backup);
        }
        // The fresh store took the usual names.
        EXPECT_TRUE(fileBytes(dir.filePath(QString::fromLatin1(KeyValueStore::kDataFileName))).contains("en_US"));
    }
}
