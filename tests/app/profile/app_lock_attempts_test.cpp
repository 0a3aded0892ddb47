/*
 * Checks how AppLockAttempts counts wrong codes and how long it makes the user wait. The count and
 * the end of the wait live in one KeyValueStore record, so a new object continues where the last
 * one stopped. Time comes from a fixed clock that the tests move by hand, which makes the waits
 * exact and needs no sleeping.
 */
#include "app/profile/app_lock_attempts.h"

#include "common/clock.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

const QString kAttemptsKey = QStringLiteral("kStorageLockFailures");
const QDateTime kAttemptsStart(QDate(2026, 3, 2), QTime(20, 15));

class AppLockAttemptsTest : public ::testing::Test
{
protected:
    // The record is removed before and after each test, since the store is shared and a leftover
    // count would lengthen the next test's waits.
    void SetUp() override
    {
        KeyValueStore::instance().open(applicationFolderPath());
        KeyValueStore::instance().remove(kAttemptsKey);
    }
    void TearDown() override { KeyValueStore::instance().remove(kAttemptsKey); }

    ScopedFixedClock clock {kAttemptsStart};
};

// Uses its own suite name because GoogleTest does not allow TEST and TEST_F in the same suite.
// waitFor() depends on the count alone, so it needs neither store nor clock.
TEST(AppLockAttemptsWait, FiveAreFreeThenThirtySecondsDoublingUpToAQuarterHour)
{
    // From the fifth failure the wait is 30 seconds, doubled for each further one: 9 gives 30 x 16
    // = 480 seconds. 10 would give 960 and is held at 900. The count of 100,000 checks that the
    // doubling does not overflow.
    const struct
    {
        int failures;
        qint64 wait;
    } cases[] = {{0, 0}, {4, 0}, {5, 30'000}, {6, 60'000}, {7, 120'000}, {9, 480'000}, {10, 900'000},
                 {11, 900'000}, {100'000, 900'000}};
    for (const auto &test : cases)
        EXPECT_EQ(AppLockAttempts::waitFor(test.failures), test.wait) << test.failures;
}

TEST_F(AppLockAttemptsTest, TheWaitOutlivesANewStoreAndARightCodeClearsIt)
{
    {
        AppLockAttempts attempts(KeyValueStore::instance());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(attempts.recordFailure(), 0);
        EXPECT_EQ(attempts.remainingWaitMs(), 0);
        EXPECT_TRUE(attempts.waitMessage().isEmpty());
        EXPECT_EQ(attempts.recordFailure(), 30'000);
    }
    // As after a restart: only the stored record is left.
    AppLockAttempts again(KeyValueStore::instance());
    EXPECT_EQ(again.failures(), 5);
    // 10.5 of the 30 seconds have passed, leaving 19.5. The message rounds up to 20, so the user
    // is never told to retry too early.
    clock.set(kAttemptsStart.addMSecs(10'500));
    EXPECT_EQ(again.remainingWaitMs(), 19'500);
    EXPECT_EQ(again.waitMessage(), QStringLiteral("错误次数过多，请20秒后再试"));
    clock.set(kAttemptsStart.addSecs(30));
    EXPECT_EQ(again.remainingWaitMs(), 0);
    // Waiting ends the block but does not reset the count, so this sixth failure earns 60 seconds.
    EXPECT_EQ(again.recordFailure(), 60'000) << "the count goes on after the wait";

    again.recordSuccess();
    EXPECT_EQ(again.failures(), 0);
    EXPECT_EQ(again.remainingWaitMs(), 0);
    // Success removes the record altogether instead of storing a zero.
    EXPECT_TRUE(KeyValueStore::instance().read(kAttemptsKey).is_null());
}

TEST_F(AppLockAttemptsTest, AClockSetBackWaitsNoLongerThanTheCountEarns)
{
    AppLockAttempts attempts(KeyValueStore::instance());
    for (int i = 0; i < 6; ++i)
        attempts.recordFailure();
    // Measured against the stored end, the wait would now be 30 days and a minute. It is cut to
    // the 60 seconds that six failures earn.
    clock.set(kAttemptsStart.addDays(-30));
    EXPECT_EQ(attempts.remainingWaitMs(), 60'000);
    // The wait also has to run out on the earlier clock. Capping each read at 60 seconds would not
    // be enough, as the stored end would still lie a month ahead.
    clock.set(kAttemptsStart.addDays(-30).addSecs(61));
    EXPECT_EQ(attempts.remainingWaitMs(), 0);
}

TEST_F(AppLockAttemptsTest, AnUnreadableRecordIsCleared)
{
    using Json = nlohmann::ordered_json;
    // In order: a string, an array, a negative count, a missing end, a fractional count, a count
    // too large for a 32-bit int, and a negative end.
    const Json records[] = {Json("5"), Json::array({5, 1}), Json {{"failures", -1}, {"until", 0}},
                            Json {{"failures", 5}}, Json {{"failures", 5.5}, {"until", 0}},
                            Json {{"failures", qint64(1'000'000'000'000)}, {"until", 0}}, Json {{"failures", 5}, {"until", -4}}};
    for (const Json &record : records) {
        KeyValueStore::instance().write(kAttemptsKey, record);
        AppLockAttempts attempts(KeyValueStore::instance());
        EXPECT_EQ(attempts.failures(), 0) << record.dump();
        EXPECT_EQ(attempts.remainingWaitMs(), 0);
        // The bad record is deleted and not just ignored, so the next failure starts again from a
        // count of zero.
        EXPECT_TRUE(KeyValueStore::instance().read(kAttemptsKey).is_null()) << record.dump();
    }
}

} // namespace
