// The database key-value settings: typed reads, queued writes, live values,
// the content hash, re-binding after a database replace and the WebDAV
// password that must stay out of the table and the log.
#include "core/managers/kv_manager.h"

#include "common/digests.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "platform/credential_store.h"
#include "platform/platform_registry.h"
#include "support/await_task.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Json = KVManager::Json;

// Flushes the logger and drains the event loop before opening the file, so that messages logged
// just before the call are in the text. A log file that cannot be opened reads as an empty text.
QString readLog()
{
    FileLogger::instance().flushLogs();
    drainEvents();
    QFile file(FileLogger::instance().getLogFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Gathers the raw bytes of the database file and of its journal and write-ahead log, as SQLite may
// hold page content in those side files too. A file that does not exist adds nothing.
QByteArray databaseBytes()
{
    QByteArray bytes;
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        QFile file(DB::instance().dbPath() + suffix);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

// A value of none is stored as SQL NULL. Tests that want the manager to see the row must call
// reload() or init() afterwards; until then only rowValue and hasRow find it.
void insertRow(const QString &key, const std::optional<QString> &value)
{
    // Straight into the table: nothing is announced and the manager's map
    // does not know the row.
    DB::instance().sql().execute(QStringLiteral("INSERT INTO app_kv (\"key\", value) VALUES (?1, ?2)"), {key, value});
}

// Reads the table past the manager's map. A missing row and a row holding NULL both give none, so
// tests that must tell them apart ask hasRow as well.
std::optional<QString> rowValue(const QString &key)
{
    const QList<SqlRow> rows
        = DB::instance().sql().rawQuery(QStringLiteral("SELECT value FROM app_kv WHERE \"key\" = ?1"), {key});
    return rows.isEmpty() ? std::nullopt : rows.first().optText(QStringLiteral("value"));
}

// True for a row whose value is NULL too, as it selects a constant and looks only at whether a row
// came back.
bool hasRow(const QString &key)
{
    return !DB::instance().sql().rawQuery(QStringLiteral("SELECT 1 FROM app_kv WHERE \"key\" = ?1"), {key}).isEmpty();
}

// A minimal type for the object and list calls. fromJson uses at(), which throws when "x" is
// missing; the tests use that to build elements that do not map.
struct Point
{
    int x = 0;
    static Point fromJson(const Json &json) { return {json.at("x").get<int>()}; }
    Json toJson() const { return Json {{"x", x}}; }
    bool operator==(const Point &) const = default;
};

int countOf(const QString &text, const QString &part)
{
    return text.count(part);
}

// Gives each test an open, fresh database and a credential store kept in a temporary folder, so no
// test touches the user's real keyring. The manager itself is a singleton shared by the tests,
// which is why SetUp binds it again through init().
class KVManagerTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        // Must come first: init() below throws a StateError when no database is open.
        FreshDatabaseTest::SetUp();
        credentials_ = std::make_shared<FileCredentialStore>(secretsFolder_.path());
        // Registered before init(), which moves a password it finds in the table into the
        // registered store.
        PlatformRegistry::instance().registerPlugin(credentials_);
        awaitTask(kv().init());
    }

    static KVManager &kv() { return KVManager::instance(); }

    QTemporaryDir secretsFolder_;
    std::shared_ptr<FileCredentialStore> credentials_;
};

// As bool, "1", "true" and "yes" count as true whatever their case, and other stored text is false
// rather than none. As int, a decimal is cut toward zero, so "12.7" reads as 12 and "-3.9" as -3.
// Text that is no number gives none for both number types.
TEST_F(KVManagerTest, TypedReadsFollowTheTruthRuleAndNumberParsing)
{
    struct Case
    {
        const char *text;
        std::optional<bool> asBool;
        std::optional<int> asInt;
        std::optional<double> asDouble;
    };
    const Case cases[] = {
        {"YES", true, std::nullopt, std::nullopt},
        {"True", true, std::nullopt, std::nullopt},
        {"1", true, 1, 1.0},
        {"0", false, 0, 0.0},
        {"no", false, std::nullopt, std::nullopt},
        {"false", false, std::nullopt, std::nullopt},
        {"", false, std::nullopt, std::nullopt},
        {"2", false, 2, 2.0},
        {"12.7", false, 12, 12.7},
        {"-3.9", false, -3, -3.9},
        {"abc", false, std::nullopt, std::nullopt},
        {"3", false, 3, 3.0},
    };
    // Each case is stored under its position, k0, k1 and so on, since the texts themselves would
    // make poor keys.
    int index = 0;
    for (const Case &c : cases)
        insertRow(QStringLiteral("k%1").arg(index++), QString::fromUtf8(c.text));
    insertRow(QStringLiteral("nullValue"), std::nullopt);
    kv().reload();

    // Starts again from 0 so that the second walk over the cases meets the keys in the order they
    // were stored.
    index = 0;
    for (const Case &c : cases) {
        const QString key = QStringLiteral("k%1").arg(index++);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kv().read<bool>(key), c.asBool);
        EXPECT_EQ(kv().read<int>(key), c.asInt);
        EXPECT_EQ(kv().read<double>(key), c.asDouble);
        EXPECT_EQ(kv().read(key), QString::fromUtf8(c.text));
    }
    // A missing key and a null value read as none, whatever the type.
    for (const QString &key : {QStringLiteral("missing"), QStringLiteral("nullValue")}) {
        EXPECT_EQ(kv().read<bool>(key), std::nullopt);
        EXPECT_EQ(kv().read<int>(key), std::nullopt);
        EXPECT_EQ(kv().read(key), std::nullopt);
    }
    // contain() is what separates the two: the key with a null value is known to the map, the
    // missing one is not, though both read as none.
    EXPECT_FALSE(kv().contain(QStringLiteral("missing")));
    EXPECT_TRUE(kv().contain(QStringLiteral("nullValue")));
}

// A number outside the target type gives none instead of a wrapped or clamped value, which leaves
// the caller free to use its default. The same text can fit one type and not another: "2147483648"
// is one above the largest int, yet reads well as qint64.
TEST_F(KVManagerTest, NumbersBeyondTheRangeFallBackToTheDefault)
{
    const struct
    {
        const char *text;
        std::optional<int> asInt;
        std::optional<qint64> asInt64;
        // The result of readInRange with the bounds 0 and 3. The upper bound is included: "3" is
        // returned, while "4" and "-1" give none although both are valid ints.
        std::optional<int> inReceiptRange;
    } cases[] = {
        {"1e20", std::nullopt, std::nullopt, std::nullopt},
        {"-1e20", std::nullopt, std::nullopt, std::nullopt},
        {"2147483647", 2147483647, 2147483647, std::nullopt},
        {"2147483648", std::nullopt, 2147483648LL, std::nullopt},
        {"-2147483648.5", -2147483647 - 1, -2147483648LL, std::nullopt},
        {"9223372036854775808", std::nullopt, std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
        {"3", 3, 3, 3},
        {"4", 4, 4, std::nullopt},
        {"-1", -1, -1, std::nullopt},
    };
    // The fraction is cut before the range is checked: "-2147483648.5" becomes -2147483648, which
    // is still an int. The table writes that value as -2147483647 - 1 because 2147483648 is too
    // large for an int literal.
    int index = 0;
    for (const auto &c : cases)
        insertRow(QStringLiteral("range%1").arg(index++), QString::fromUtf8(c.text));
    kv().reload();
    index = 0;
    for (const auto &c : cases) {
        const QString key = QStringLiteral("range%1").arg(index++);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kv().read<int>(key), c.asInt);
        EXPECT_EQ(kv().read<qint64>(key), c.asInt64);
        EXPECT_EQ(kv().readInRange(key, 0, 3), c.inReceiptRange);
    }
}

// Reading caps the number of elements, not the stored text: a list over the limit comes back
// shortened instead of being refused.
TEST_F(KVManagerTest, StoredListsReadAtMostTheirLimit)
{
    // Element i holds the number i, so the last element read also tells which part of the list was
    // kept.
    QStringList items;
    for (int index = 0; index < 100'000; ++index)
        items.append(QString::number(index));
    const QString text = QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
    insertRow(QStringLiteral("longList"), text);
    kv().reload();
    const auto read = kv().readList(QStringLiteral("longList"), [](const KVManager::Json &element) {
        return element.get<int>();
    });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), StoredListLimit::kStoredList);
    // The last value is the limit less one, so the kept elements are the first ones, starting from
    // 0.
    EXPECT_EQ(read->last(), StoredListLimit::kStoredList - 1);
    EXPECT_EQ(rowValue(QStringLiteral("longList")), text) << "the stored text is never rewritten for it";
}

// Values of different types end up as text in one column: true as "true", 5 as "5". Each write is
// awaited before the reads, so both the map and the row are expected to hold it.
TEST_F(KVManagerTest, WritesStoreTheTextFormsAndReadsSeeThemAfterTheWrite)
{
    EXPECT_TRUE(awaitTask(kv().write(QStringLiteral("b"), true)));
    EXPECT_TRUE(awaitTask(kv().write(QStringLiteral("n"), 5)));
    EXPECT_TRUE(awaitTask(kv().write(QStringLiteral("d"), 2.5)));
    EXPECT_TRUE(awaitTask(kv().write(QStringLiteral("t"), "文本")));
    EXPECT_TRUE(awaitTask(kv().write(QStringLiteral("none"), std::nullopt)));

    EXPECT_EQ(kv().read(QStringLiteral("b")), QStringLiteral("true"));
    EXPECT_EQ(rowValue(QStringLiteral("n")), QStringLiteral("5"));
    EXPECT_EQ(kv().read<double>(QStringLiteral("d")), 2.5);
    EXPECT_EQ(rowValue(QStringLiteral("t")), QStringLiteral("文本"));
    // A plain write of none stores the word null as text, not SQL NULL. A null object given to
    // writeObject is stored as SQL NULL instead.
    EXPECT_EQ(rowValue(QStringLiteral("none")), QStringLiteral("null"));

    // Removal has to take the key out of the map and delete its row; with only one done, the next
    // reload would change what readers see.
    EXPECT_TRUE(awaitTask(kv().remove(QStringLiteral("b"))));
    EXPECT_FALSE(kv().contain(QStringLiteral("b")));
    EXPECT_FALSE(hasRow(QStringLiteral("b")));
}

// The five writes are started without awaiting any of them, then waited for together. If they
// could overtake each other, a value other than the last, 5, might remain in the map or the row.
TEST_F(KVManagerTest, QueuedWritesRunInCallOrder)
{
    for (int i = 1; i <= 5; ++i)
        kv().write(QStringLiteral("order"), i);
    awaitTask(kv().waitForPendingWrites());
    EXPECT_EQ(kv().read<int>(QStringLiteral("order")), 5);
    EXPECT_EQ(rowValue(QStringLiteral("order")), QStringLiteral("5"));
}

// A key the table already holds but the map does not know (written by
// another path, or before the last reload) used to be inserted again: the
// insert failed, was only logged, and the write still reported success.
TEST_F(KVManagerTest, AWriteOfAKeyTheMapDoesNotKnowReplacesTheRow)
{
    insertRow(QStringLiteral("kv_gold_show"), QStringLiteral("false"));
    // Confirms the starting state: the row exists but the map does not know it. Without this the
    // write would only test an ordinary update.
    ASSERT_FALSE(kv().contain(QStringLiteral("kv_gold_show")));

    EXPECT_TRUE(awaitTask(kv().write(QStringLiteral("kv_gold_show"), true)));
    EXPECT_EQ(rowValue(QStringLiteral("kv_gold_show")), QStringLiteral("true"));
    EXPECT_EQ(kv().read<bool>(QStringLiteral("kv_gold_show")), true);
    // A failed write logs this text with its key, so its absence shows that the row was replaced
    // without an error on the way.
    EXPECT_FALSE(readLog().contains(QStringLiteral("KV write kv_gold_show")));
}

// A write that the database refuses resolves to false instead of throwing, logs the call's name
// with the key, and leaves the old value readable. The map must not run ahead of the table.
TEST_F(KVManagerTest, AFailedWriteSaysSoAndLeavesTheMap)
{
    // The row has to exist before the trigger is made, because the trigger refuses updates only
    // and would let a first insert through.
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("boom"), "before")));
    DB::instance().sql().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON app_kv WHEN NEW.\"key\" = "
                                                "'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    EXPECT_FALSE(awaitTask(kv().write(QStringLiteral("boom"), "after")));
    EXPECT_FALSE(awaitTask(kv().writeList(QStringLiteral("boom"), QList<Point> {{1}})));
    EXPECT_EQ(kv().read(QStringLiteral("boom")), QStringLiteral("before"));
    const QString log = readLog();
    EXPECT_TRUE(log.contains(QStringLiteral("KV write boom")));
    EXPECT_TRUE(log.contains(QStringLiteral("KV writeList boom")));

    // With the database closed every write fails the same way.
    DB::instance().close();
    // The key is a new one here, so it is the closed database that fails the write and not the
    // trigger, which concerns "boom" alone.
    EXPECT_FALSE(awaitTask(kv().write(QStringLiteral("x"), 1)));
    EXPECT_FALSE(awaitTask(kv().remove(QStringLiteral("boom"))));
    EXPECT_TRUE(readLog().contains(QStringLiteral("KV remove boom")));
}

TEST_F(KVManagerTest, ObjectsAndListsRoundTripAndBadValuesReadAsNone)
{
    ASSERT_TRUE(awaitTask(kv().writeObject(QStringLiteral("obj"), std::optional<Point>(Point {7}))));
    ASSERT_TRUE(awaitTask(kv().writeList(QStringLiteral("list"), QList<Point> {{1}, {2}})));
    ASSERT_TRUE(awaitTask(kv().writeList(QStringLiteral("texts"), QList<QString> {QStringLiteral("a")})));
    // Valid JSON and an array, but its element lacks "x", so fromJson throws. The list then reads
    // as none, not as an empty list.
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("badList"), "[{\"y\":1}]")));
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("notJson"), "plain")));

    EXPECT_EQ(kv().readObject(QStringLiteral("obj"), &Point::fromJson), Point {7});
    EXPECT_EQ(kv().readList(QStringLiteral("list"), &Point::fromJson), (QList<Point> {{1}, {2}}));
    EXPECT_EQ(rowValue(QStringLiteral("texts")), QStringLiteral("[\"a\"]"));
    // A list read of an object, of elements that do not map, or of no JSON.
    EXPECT_EQ(kv().readList(QStringLiteral("obj"), &Point::fromJson), std::nullopt);
    EXPECT_EQ(kv().readList(QStringLiteral("badList"), &Point::fromJson), std::nullopt);
    EXPECT_EQ(kv().readList(QStringLiteral("notJson"), &Point::fromJson), std::nullopt);
    EXPECT_EQ(kv().readObject(QStringLiteral("list"), &Point::fromJson), std::nullopt);
    // Unlike readList, readObject throws for text that is not JSON, so its callers have to be
    // ready for a FormatError as well as for none.
    EXPECT_THROW(kv().readObject(QStringLiteral("notJson"), &Point::fromJson), FormatError);
}

// Writing a null object keeps the key, with a NULL value, and does not remove it. hasRow and
// contain() are checked beside the reads because a missing key would read as none just the same.
TEST_F(KVManagerTest, ANullObjectIsStoredAsSqlNull)
{
    ASSERT_TRUE(awaitTask(kv().writeObject(QStringLiteral("obj"), std::optional<Point>())));
    EXPECT_TRUE(hasRow(QStringLiteral("obj")));
    EXPECT_EQ(rowValue(QStringLiteral("obj")), std::nullopt);
    EXPECT_TRUE(kv().contain(QStringLiteral("obj")));
    EXPECT_EQ(kv().read(QStringLiteral("obj")), std::nullopt);
    EXPECT_EQ(kv().readObject(QStringLiteral("obj"), &Point::fromJson), std::nullopt);

    QObject context;
    QList<std::optional<Point>> emitted;
    auto stream = kv().readObjectStream(QStringLiteral("obj"), &Point::fromJson);
    stream->listen(&context, [&](const std::optional<Point> &point) { emitted.append(point); });
    // The announcement of the write may still be on its way: wait for all.
    drainEvents();
    ASSERT_FALSE(emitted.isEmpty());
    EXPECT_EQ(emitted.last(), std::nullopt);
    // How many times none was emitted is not fixed, so the next wait looks for growth beyond this
    // count and not for an exact number.
    const qsizetype seen = emitted.size();

    ASSERT_TRUE(awaitTask(kv().writeObject(QStringLiteral("obj"), std::optional<Point>(Point {3}))));
    EXPECT_EQ(rowValue(QStringLiteral("obj")), QStringLiteral("{\"x\":3}"));
    ASSERT_TRUE(processEventsUntil([&] { return emitted.size() > seen; }));
    EXPECT_EQ(emitted.last(), Point {3});
}

// The list stream differs from readList here: where readList gives none for a missing key or a
// value that is no array, the stream emits an empty list, so a listener needs no separate case.
TEST_F(KVManagerTest, ListStreamsGiveAnEmptyListUnlessTheValueIsAJsonArray)
{
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("empty"), "")));
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("object"), "{\"x\":1}")));
    QObject context;
    for (const QString &key : {QStringLiteral("missing"), QStringLiteral("empty"), QStringLiteral("object")}) {
        SCOPED_TRACE(key.toStdString());
        // The optional separates "nothing emitted yet" from "an empty list emitted"; a plain list
        // would look the same in both cases and the wait could not tell.
        std::optional<QList<Point>> emitted;
        auto stream = kv().readListSteam(key, &Point::fromJson);
        stream->listen(&context, [&](const QList<Point> &points) { emitted = points; });
        ASSERT_TRUE(processEventsUntil([&] { return emitted.has_value(); }));
        EXPECT_TRUE(emitted->isEmpty());
    }

    // The stream follows the key: a write brings the decoded list.
    QList<QList<Point>> layouts;
    auto layout = kv().readListSteam(QStringLiteral("kv_all_book_layout"), &Point::fromJson);
    layout->listen(&context, [&](const QList<Point> &points) { layouts.append(points); });
    // The first emission, for the key still missing, is awaited before the write, so that the list
    // from the write is clearly the second one.
    ASSERT_TRUE(processEventsUntil([&] { return layouts.size() == 1; }));
    kv().writeList(QStringLiteral("kv_all_book_layout"), QList<Point> {{4}, {5}});
    ASSERT_TRUE(processEventsUntil([&] { return layouts.size() == 2; }));
    EXPECT_EQ(layouts.last(), (QList<Point> {{4}, {5}}));
}

// A new listener first gets the present value, here none for a missing key, and then one emission
// per write: none followed by "false".
TEST_F(KVManagerTest, TextStreamFollowsTheRowAndNeedsAnOpenDatabase)
{
    QObject context;
    QList<std::optional<QString>> emitted;
    auto stream = kv().readStream(QStringLiteral("kv_loan_show"));
    stream->listen(&context, [&](const std::optional<QString> &value) { emitted.append(value); });
    ASSERT_TRUE(processEventsUntil([&] { return emitted.size() == 1; }));
    kv().write(QStringLiteral("kv_loan_show"), false);
    ASSERT_TRUE(processEventsUntil([&] { return emitted.size() == 2; }));
    EXPECT_EQ(emitted, (QList<std::optional<QString>> {std::nullopt, QStringLiteral("false")}));

    DB::instance().close();
    // With the database closed the three streams differ: the text stream throws, while the list
    // and object streams are returned already closed. Callers of the text stream must therefore
    // have an open database.
    EXPECT_THROW(kv().readStream(QStringLiteral("kv_loan_show")), StateError);
    EXPECT_TRUE(kv().readListSteam(QStringLiteral("k"), &Point::fromJson)->isClosed());
    EXPECT_TRUE(kv().readObjectStream(QStringLiteral("k"), &Point::fromJson)->isClosed());
    EXPECT_THROW(awaitTask(kv().init()), StateError);
    // Bound to no database, nothing of the last one is left.
    EXPECT_FALSE(kv().contain(QStringLiteral("kv_loan_show")));
}

// The flag is a live value that changes within the call to write(), before the row is stored, so
// the interface need not wait for the queue. With no stored value it is true.
TEST_F(KVManagerTest, ShowCashIconFlagChangesAtTheCallAndFallsBackToTrue)
{
    ASSERT_TRUE(kv().billCardShowCashIcon().get());
    // The task is kept instead of awaited at once, so that the flag can be checked while the write
    // is still pending. "0" is false by the same truth rule as read<bool>.
    auto pending = kv().write(QString::fromLatin1(KVManager::kBillCardShowCashIconKey), "0");
    EXPECT_FALSE(kv().billCardShowCashIcon().get());
    awaitTask(std::move(pending));

    ASSERT_TRUE(awaitTask(kv().remove(QString::fromLatin1(KVManager::kBillCardShowCashIconKey))));
    kv().reload();
    EXPECT_TRUE(kv().billCardShowCashIcon().get());

    // This flag starts as false, the opposite default, so the "yes" written next gives a visible
    // change.
    ASSERT_FALSE(kv().cashChooseLayout().get());
    ASSERT_TRUE(awaitTask(kv().write(QString::fromLatin1(KVManager::kCashChooseLayoutKey), "yes")));
    // The table subscription reloads the map and the flag follows.
    ASSERT_TRUE(processEventsUntil([&] { return kv().cashChooseLayout().get(); }));
}

// updateHashCode() records the current hash as the baseline and hasChanged() compares the present
// content with it. The data hash entry is left out, otherwise renewing it would itself count as a
// change.
TEST_F(KVManagerTest, HashIgnoresTheDataHashAndEntryOrder)
{
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("a"), "1")));
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("b"), "2")));
    kv().updateHashCode();
    const QString before = kv().getHash();
    EXPECT_FALSE(kv().hasChanged());

    // The new id is 21 characters long and is stored like other values, yet neither getHash() nor
    // hasChanged() reacts to it.
    const QString id = awaitTask(kv().resetDataHash());
    EXPECT_EQ(id.size(), 21);
    EXPECT_EQ(kv().read(QString::fromLatin1(KVManager::kDataHashKey)), id);
    EXPECT_EQ(kv().getHash(), before);
    EXPECT_FALSE(kv().hasChanged());

    // Swapping two values is a change too.
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("a"), "2")));
    // The values are still one "1" and one "2", only under each other's key, so the hash has to
    // cover each key together with its value.
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("b"), "1")));
    EXPECT_NE(kv().getHash(), before);
    EXPECT_TRUE(kv().hasChanged());

    // The same entries loaded in the other order hash alike.
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("a"), "1")));
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("b"), "2")));
    // Emptying the table also drops the data hash row, and it is not put back. The hash can match
    // the earlier one only because that entry is not counted.
    DB::instance().sql().execute(QStringLiteral("DELETE FROM app_kv"));
    insertRow(QStringLiteral("b"), QStringLiteral("2"));
    insertRow(QStringLiteral("a"), QStringLiteral("1"));
    kv().reload();
    EXPECT_EQ(kv().getHash(), before);
}

// waitForPendingWrites() must not stop at the writes that were queued when it was called. The
// fourth is queued after the wait has begun and still has to be finished when the wait returns.
TEST_F(KVManagerTest, WaitingForPendingWritesWaitsForWritesQueuedDuringTheWait)
{
    bool fourthDone = false;
    for (int i = 0; i < 3; ++i)
        kv().write(QStringLiteral("w%1").arg(i), i);
    QCoro::Task<> wait = kv().waitForPendingWrites();
    // The coroutine reaches fourthDone through the lambda's captures, so the lambda is a named
    // local that stays alive until the task has ended. A temporary lambda would be gone at the
    // first suspension.
    auto fourth = [&]() -> QCoro::Task<> {
        co_await kv().write(QStringLiteral("w3"), 3);
        fourthDone = true;
    };
    QCoro::Task<> queued = fourth();
    awaitTask(std::move(wait));
    EXPECT_TRUE(fourthDone);
    EXPECT_EQ(rowValue(QStringLiteral("w3")), QStringLiteral("3"));
    // Awaited only after the checks, so that it cannot help the write along; it lets the coroutine
    // end before the locals it refers to go away.
    awaitTask(std::move(queued));
}

TEST_F(KVManagerTest, InitAfterADatabaseReplaceLeavesOneSubscriptionOnTheNewFile)
{
    // Counts the "[kvDao]" entries that one write adds to the log. Each live table subscription
    // adds its own, so 1 means a single subscription and 2 would mean an earlier one was left in
    // place.
    const auto dumpsAfterAWrite = [](const QString &key) {
        // Announcements still on their way are delivered first, or their entries would be counted
        // as this write's.
        drainEvents();
        const int before = countOf(readLog(), QStringLiteral("[kvDao]"));
        EXPECT_TRUE(awaitTask(kv().write(key, "1")));
        // The table's announcement arrives through the event loop, so it has to be delivered
        // before the log is read again.
        drainEvents();
        return countOf(readLog(), QStringLiteral("[kvDao]")) - before;
    };
    // Start-up's init, then a second one with the same file.
    awaitTask(kv().init());
    EXPECT_EQ(dumpsAfterAWrite(QStringLiteral("old")), 1);

    // Stands for a restore: another file is opened and filled past the manager. init() then has to
    // drop the old file's keys, load the new rows and move the subscription over.
    openFreshDatabase();
    insertRow(QStringLiteral("restored"), QStringLiteral("2"));
    awaitTask(kv().init());
    EXPECT_FALSE(kv().contain(QStringLiteral("old")));
    EXPECT_EQ(kv().read<int>(QStringLiteral("restored")), 2);
    EXPECT_EQ(dumpsAfterAWrite(QStringLiteral("after")), 1);
}

// The dump is meant for the log. The themes value appears only as its MD5 digest, a short flag
// appears as it is, and inside a JSON value the token is hidden while the neighbouring "n" stays
// readable.
TEST_F(KVManagerTest, DumpDigestsLargeValuesAndShowsNoSecrets)
{
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("kv_my_themes"), "[1,2]")));
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("kv_gold_show"), true)));
    ASSERT_TRUE(awaitTask(kv().write(QStringLiteral("kv_other"), "{\"token\":\"tok-123\",\"n\":1}")));
    const QString dump = kv().dumpText();
    EXPECT_TRUE(dump.startsWith(QStringLiteral("KV: ")));
    EXPECT_TRUE(dump.contains(QStringLiteral("kv_my_themes=") + generateMD5(QStringLiteral("[1,2]"))));
    EXPECT_TRUE(dump.contains(QStringLiteral("kv_gold_show=true")));
    EXPECT_FALSE(dump.contains(QStringLiteral("tok-123")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"n\":1")));
}

// writeObject treats the WebDAV settings apart from other objects: the password goes to the
// credential store, under a key made from host and user name, and the other fields go to the
// table.
TEST_F(KVManagerTest, TheWebDavPasswordGoesToTheCredentialStoreOnly)
{
    const QString password = QStringLiteral("pw-Zq81-secret");
    const Json config = {{"host", "https://dav.test"},
                         {"username", "amy"},
                         {"password", password.toStdString()},
                         {"dir", nullptr},
                         {"filenum", -1}};
    ASSERT_TRUE(awaitTask(kv().writeObject(QString::fromLatin1(KVManager::kWebDavConfigKey), config)));
    awaitTask(kv().init()); // logs the dump of the loaded table
    kv().updateHashCode();

    const std::optional<QString> stored = rowValue(QString::fromLatin1(KVManager::kWebDavConfigKey));
    ASSERT_TRUE(stored.has_value());
    const Json storedConfig = Json::parse(stored->toStdString());
    EXPECT_EQ(storedConfig.at("password"), "");
    EXPECT_EQ(storedConfig.at("host"), "https://dav.test");
    EXPECT_EQ(storedConfig.at("filenum"), -1);
    EXPECT_EQ(awaitTask(credentials_->read(
                  KVManager::webDavCredentialKey(QStringLiteral("https://dav.test"), QStringLiteral("amy")))),
              password);

    // The password is looked for in each place it could reach: the raw database files, the log,
    // the dump and the manager's map. The files are searched as bytes because a query shows only
    // current rows, not what SQLite may leave in its pages or journal.
    EXPECT_FALSE(databaseBytes().contains(password.toUtf8()));
    EXPECT_FALSE(readLog().contains(password));
    EXPECT_FALSE(kv().dumpText().contains(password));
    EXPECT_FALSE(kv().read(QString::fromLatin1(KVManager::kWebDavConfigKey))->contains(password));
}

// A restored backup can carry the password inside the settings row. init() has to move it to the
// credential store and clear it from the files, without a write of the settings being needed.
TEST_F(KVManagerTest, APasswordLeftInARestoredTableMovesOutOnInit)
{
    const QString password = QStringLiteral("old-Backup-pw-77");
    insertRow(QString::fromLatin1(KVManager::kWebDavConfigKey),
              QStringLiteral("{\"host\":\"h\",\"username\":\"u\",\"password\":\"%1\"}").arg(password));
    // Shows that the byte search does find the password while it is in the table; without this,
    // the same search finding nothing after init() would prove little.
    ASSERT_TRUE(databaseBytes().contains(password.toUtf8()));

    awaitTask(kv().init());
    EXPECT_EQ(awaitTask(credentials_->read(KVManager::webDavCredentialKey(QStringLiteral("h"), QStringLiteral("u")))),
              password);
    EXPECT_FALSE(databaseBytes().contains(password.toUtf8()));
    EXPECT_FALSE(readLog().contains(password));
}

// A keyring that refuses: the settings must not be stored with the password.
class RefusingCredentialStore : public CredentialStore
{
public:
    QCoro::Task<QString> backendName() override { co_return QStringLiteral("refusing"); }
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    // The co_return after the throw is never reached, but it makes the function a coroutine, so
    // the error is raised when the task is awaited, as with a real store, and not at the call.
    QCoro::Task<> write(QString, QString) override
    {
        throw CredentialStoreError(QStringLiteral("refused"));
        co_return;
    }
    QCoro::Task<> remove(QString) override { co_return; }
};

// The row is written only if the credential store took the password. When it refuses, the whole
// write gives false and no row appears, not even one with the other settings.
TEST_F(KVManagerTest, WhenTheCredentialStoreFailsTheWebDavSettingsAreNotWritten)
{
    // Takes the place of the file store that SetUp registered, so the write below meets the
    // refusing one.
    PlatformRegistry::instance().registerPlugin(std::make_shared<RefusingCredentialStore>());
    const Json config = {{"host", "h"}, {"username", "u"}, {"password", "nowhere-to-go"}};
    EXPECT_FALSE(awaitTask(kv().writeObject(QString::fromLatin1(KVManager::kWebDavConfigKey), config)));
    EXPECT_FALSE(hasRow(QString::fromLatin1(KVManager::kWebDavConfigKey)));
    EXPECT_FALSE(readLog().contains(QStringLiteral("nowhere-to-go")));
    // The failure is logged with the call and the key, while the check above makes sure that the
    // message does not quote the value.
    EXPECT_TRUE(readLog().contains(QStringLiteral("KV writeObject kStorageWebDavConfig")));
}

} // namespace
