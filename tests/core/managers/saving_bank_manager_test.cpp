// The saving-plan service on a real database: record slots given on save,
// the live queries following its writes, and what it does without a row.
#include "core/managers/saving_bank_manager.h"

#include "common/errors.h"
#include "core/db/db.h"
#include "support/dao_test_support.h"

#include <gtest/gtest.h>

namespace {

SavingRecord record(qint64 index, bool withdraw)
{
    SavingRecord entry;
    entry.index = index;
    entry.withdraw = withdraw;
    entry.money = 10;
    return entry;
}

QList<qint64> indexesOf(const QList<SavingRecord> &records)
{
    QList<qint64> indexes;
    for (const SavingRecord &entry : records)
        indexes.append(entry.index);
    return indexes;
}

SavingBankBean plan(const QString &name, QList<SavingRecord> records = {})
{
    SavingBankBean bean;
    bean.name = name;
    bean.records = std::move(records);
    return bean;
}

class SavingBankManagerTest : public AnnouncingDatabaseTest
{
};

} // namespace

TEST_F(SavingBankManagerTest, SaveGivesUnslottedWithdrawalsTheNextSlotsAndStoresThem)
{
    const struct
    {
        const char *name;
        QList<SavingRecord> records;
        QList<qint64> expected;
    } cases[] = {
        {"after the highest slot, in list order",
         {record(0, false), record(-1, true), record(2, false), record(1, true), record(-1, true)},
         {0, 3, 2, 1, 4}},
        {"no slot yet starts at 0", {record(-1, true)}, {0}},
        {"free deposits keep their mark and do not count", {record(-2, false), record(-1, true)}, {-2, 0}},
    };
    SavingBankManager &manager = SavingBankManager::instance();
    for (const auto &c : cases) {
        const SavingBankBean saved = manager.update(plan(QString::fromLatin1(c.name), c.records));
        ASSERT_TRUE(saved.savingId.has_value()) << c.name;
        EXPECT_EQ(indexesOf(saved.records), c.expected) << c.name;
        auto stored = Emissions(manager.savingBankOfAsStream(*saved.savingId));
        ASSERT_TRUE(stored.latest().has_value()) << c.name;
        EXPECT_EQ(indexesOf(stored.latest()->records), c.expected) << c.name;
    }
}

TEST_F(SavingBankManagerTest, LiveListsFollowInsertUpdateReorderAndDelete)
{
    SavingBankManager &manager = SavingBankManager::instance();
    auto all = Emissions(manager.all());
    auto archived = Emissions(manager.archives());
    EXPECT_TRUE(all.latest().isEmpty());

    SavingBankBean trip = plan(QStringLiteral("旅行"));
    trip.sort = 2;
    trip = manager.update(trip);
    SavingBankBean car = plan(QStringLiteral("买车"));
    car.sort = 1;
    car = manager.update(car);
    drainEvents();
    EXPECT_EQ(idsOf(all.latest(), &SavingBankBean::savingId), (QList<qint64> {*car.savingId, *trip.savingId}));
    EXPECT_TRUE(archived.latest().isEmpty());

    // An update by id rewrites the row rather than adding one.
    trip.del = 1;
    trip.sort = 0;
    manager.update(trip);
    drainEvents();
    EXPECT_EQ(idsOf(all.latest(), &SavingBankBean::savingId), (QList<qint64> {*trip.savingId, *car.savingId}));
    EXPECT_EQ(idsOf(archived.latest(), &SavingBankBean::savingId), (QList<qint64> {*trip.savingId}));

    trip.sort = 5;
    car.sort = 4;
    car.del = 1;
    manager.updates({trip, car});
    drainEvents();
    EXPECT_EQ(idsOf(archived.latest(), &SavingBankBean::savingId), (QList<qint64> {*car.savingId, *trip.savingId}));

    announced();
    manager.remove(plan(QStringLiteral("never saved")));
    EXPECT_TRUE(announced().isEmpty());
    EXPECT_EQ(all.latest().size(), 2);

    manager.remove(car);
    drainEvents();
    EXPECT_EQ(idsOf(all.latest(), &SavingBankBean::savingId), (QList<qint64> {*trip.savingId}));
}

TEST(SavingBankManagerClosed, WritesRaiseWhileNoDatabaseIsOpenButAnUnsavedDeleteDoesNothing)
{
    DB::instance().close();
    SavingBankManager &manager = SavingBankManager::instance();
    EXPECT_THROW(manager.update(plan(QStringLiteral("a"))), StateError);
    EXPECT_THROW(manager.all(), StateError);
    EXPECT_NO_THROW(manager.remove(plan(QStringLiteral("a"))));
    SavingBankBean saved = plan(QStringLiteral("a"));
    saved.savingId = 3;
    EXPECT_THROW(manager.remove(saved), StateError);
}
