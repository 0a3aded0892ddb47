// A database with one bill of each hostile kind, opened on the pages that
// read bills: every page becomes ready, the good bills' figures are those of
// the same database without the bad ones, the pages say how many they left
// out, and memory stays bounded.
#include "common/clock.h"
#include "core/controllers/page_controller_registry.h"
#include "core/controllers/user_controller.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/book/book_settle_controller.h"
#include "features/functions/daily_bill/daily_bill_controller.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_rows.h"
#include "support/member_fixture.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/bill_card/bill_list_view.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace HostileRowsTests {

// The one moment shared by the seeded bills and the pages: row() stamps each bill with it, and
// open() asks the daily receipt for the same day.
const QDateTime kDay(QDate(2026, 3, 10), QTime(12, 0));

// The process's resident high-water mark in KiB, after `reset` set it back
// to what is resident now.
qint64 residentPeakKiB(bool reset = false)
{
    // Linux only: writing "5" to clear_refs drops the high-water mark to the current resident
    // size, so a later reading shows just the growth since then.
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   20480 kB" loses its first six characters, is trimmed to "20480 kB"
    // and split at the space, giving 20480.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Each test gets a fresh database with two members. seed() fills it with good and bad bills, and
// open() takes the same readings from three pages, so a test can call open() before and after a
// change to the rows and compare.
class HostileRowsTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        KeyValueStore::instance().open(testHomePath() + QStringLiteral("/hostile_store"));
        awaitTask(BookManager::instance().init());
        awaitTask(MemberManager::instance().init());
        BillTypeManager::instance().reload();
        alice = storeMember(QStringLiteral("Alice"), 0);
        bob = storeMember(QStringLiteral("Bob"), 1);
        drainEvents();
    }
    void TearDown() override
    {
        PageControllerRegistry::instance().remove<DailyBillController>();
        // Writes still queued must finish before the base class tears the database down.
        awaitTask(KVManager::instance().waitForPendingWrites());
        UserController::instance().uidObservable().set(0);
        FreshDatabaseTest::TearDown();
    }

    static SqlConnection &sql() { return DB::instance().sql(); }

    // Inserts an ordinary bill paid by Alice, then lets `set` overwrite columns with raw SQL,
    // since a double parameter cannot carry NULL or text. `set` is pasted into the statement,
    // where ?1 is already the bill's rid.
    qint64 row(double amount, int income = 2, const char *set = nullptr)
    {
        const qint64 rid = insertBillRow({.income = income, .amount = amount, .billTime = kDay});
        sql().execute(QStringLiteral("UPDATE bill_record SET createTime=?1, payer=?2 WHERE rid=?3"),
                      {kDay.toMSecsSinceEpoch(), QString::number(alice), rid});
        if (set)
            sql().execute(QStringLiteral("UPDATE bill_record SET %1 WHERE rid=?1").arg(QString::fromUtf8(set)), {rid});
        return rid;
    }

    // Good bills, then bills whose text or links are hostile but whose money
    // counts, then the bills whose money cannot be counted (their rids).
    QList<qint64> seed()
    {
        row(12.5);
        row(30, 1);
        row(-0.0);
        row(7, 2, "remark = 'bidi \u202Eevil\u202C \x01 tab\t'");
        row(8, 2, "tid = 99999, cid = 99999");
        // The share belongs to a member id that the fixture does not create.
        row(9, 2, "members = '{\"calcType\":2,\"total\":9,\"members\":[{\"mid\":424242,\"amount\":9,\"portion\":1}]}'");
        row(10, 2, "members = '{broken'");
        // The bill's own amount is a plain 11; only the share inside the JSON is huge.
        row(11, 2, "members = '{\"calcType\":2,\"total\":11,\"members\":[{\"mid\":1,\"amount\":1e308,\"portion\":1}]}'");
        // This bill's link columns all hold its own rid, so code following them would come back to
        // the same bill without end.
        const qint64 cycle = row(4);
        sql().execute(QStringLiteral("UPDATE bill_record SET combine=?1, extend1=?1, extend2=?1 WHERE rid=?1"),
                      {QString::number(cycle)});
        const qint64 remark = row(5);
        // 1 << 20 is 1,048,576 characters, bound as a parameter instead of being written into the
        // SQL text.
        sql().execute(QStringLiteral("UPDATE bill_record SET remark=?1 WHERE rid=?2"),
                      {QString(1 << 20, QLatin1Char('r')), remark});
        // 9e999 is beyond a double's range and becomes infinity. 1e308 is still finite, but two of
        // them add up to 2e308, past the limit of about 1.8e308, so a sum could overflow. The last
        // two keep the amount 1 and spoil another column.
        QList<qint64> bad {
            row(1, 2, "amount = 'NaN'"),     row(1, 2, "amount = 'Infinity'"), row(1, 2, "amount = NULL"),
            row(1, 2, "amount = 9e999"),     row(1, 2, "amount = -9e999"),     row(1, 2, "amount = 1e308"),
            row(1, 2, "refundAmount = 9e999"), row(1, 2, "discount = 1e308"),
        };
        // The rows were changed by direct SQL, so the change is announced by hand and its events
        // are drained before a page opens.
        DB::instance().streamController().announce(QStringLiteral("bill_record"));
        drainEvents();
        return bad;
    }

    // Plain copies of what the pages showed, usable after the pages are gone.
    struct Figures
    {
        SQLIncomeBean listTotals;
        QList<qint64> listedRids;
        int listLeftOut = 0;
        QString note;
        double receiptExpense = 0;
        int receiptCount = 0;
        int receiptLeftOut = 0;
        double settleCost = 0;
        qsizetype settleLeftOut = 0;
    };

    // Opens the bill list, the daily receipt and the settlement one after another, each in its own
    // block so that it is gone before the next starts.
    Figures open()
    {
        Figures figures;
        {
            BillQueryFilter filter;
            filter.bids = {1};
            BillListPage page(filter);
            page.resize(420, 900);
            page.show();
            // Rows and totals are awaited separately: stopping at either one alone could read the
            // other half-loaded.
            EXPECT_TRUE(processEventsUntil([&] {
                return page.state().repository().noMore().get() && page.state().summary.get().count > 0;
            }));
            drainEvents();
            // Painting every row, the megabyte remark among them.
            QImage picture(page.size(), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&picture);
            page.render(&painter);
            painter.end();
            figures.listTotals = page.state().summary.get();
            for (const BillBean &bill : page.state().repository().billList())
                figures.listedRids.append(bill.rid.value_or(0));
            figures.listLeftOut = int(page.state().leftOut.get().size());
            // The note stays empty when the label is missing or hidden, so an empty note means the
            // user was told nothing.
            if (auto *note = page.findChild<QLabel *>(QStringLiteral("billListLeftOutNote")); note && note->isVisible())
                figures.note = note->text();
        }
        {
            // The registry owns the controller, so the reference is good only until the remove()
            // below.
            DailyBillController &receipt
                = PageControllerRegistry::instance().put(std::make_unique<DailyBillController>(1));
            receipt.selectedDate.set(kDay);
            receipt.loadDailySummary();
            figures.receiptExpense = receipt.summary.get().totalExpense;
            figures.receiptCount = receipt.summary.get().billCount;
            figures.receiptLeftOut = receipt.summary.get().leftOut;
            PageControllerRegistry::instance().remove<DailyBillController>();
        }
        {
            BookSettleController settle(1, std::nullopt);
            EXPECT_TRUE(processEventsUntil([&] { return settle.hasArrived(); }));
            figures.settleCost = settle.totals().cost();
            figures.settleLeftOut = settle.totals().leftOutBills.size();
            const QList<MemberPayment> plan = BookSettle::planOf(settle.totals().rows);
            // Settling n members needs at most n - 1 payments: 3 rows allow 2. With no rows the
            // size minus one is -1, which max() lifts to 0.
            EXPECT_LE(plan.size(), std::max<qsizetype>(0, settle.totals().rows.size() - 1));
        }
        return figures;
    }

    qint64 alice = 0;
    qint64 bob = 0;
};

// Readings are taken with the bad bills present, those bills are deleted, and the second readings
// serve as the expected figures.
TEST_F(HostileRowsTest, EveryPageIsReadyWithTheGoodBillsFiguresAndSaysWhatItLeftOut)
{
    ScopedFixedClock clock(kDay.addDays(1));
    const QList<qint64> bad = seed();
    // Measured after seeding, so building the rows is not charged to the pages.
    const qint64 baseline = residentPeakKiB(true);
    const Figures hostile = open();
    const qint64 peak = residentPeakKiB();
    // Without this, two failed readings of -1 would differ by 0 and pass the memory limit.
    ASSERT_GT(baseline, 0);
    EXPECT_LT(peak - baseline, 300 * 1024) << "peak resident memory grew by " << (peak - baseline) << " KiB";

    for (const qint64 rid : bad)
        EXPECT_TRUE(hostile.listedRids.contains(rid)) << rid << " is listed, its amount shown as \"--\"";
    EXPECT_EQ(hostile.listLeftOut, bad.size());
    EXPECT_EQ(hostile.note, CountableAmount::leftOutNote(int(bad.size())));
    EXPECT_EQ(hostile.receiptLeftOut, bad.size());

    // The same database without the bad bills.
    sql().execute(QStringLiteral("DELETE FROM bill_record WHERE NOT ") + CountableAmount::billRowSql());
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    drainEvents();
    const Figures clean = open();
    EXPECT_EQ(clean.listLeftOut, 0);
    EXPECT_TRUE(clean.note.isEmpty());
    EXPECT_EQ(hostile.listTotals, clean.listTotals);
    EXPECT_DOUBLE_EQ(hostile.receiptExpense, clean.receiptExpense);
    EXPECT_EQ(hostile.receiptCount, clean.receiptCount);
    EXPECT_DOUBLE_EQ(hostile.settleCost, clean.settleCost);
    // Compared as a difference, because the settlement may also leave out some of the good bills,
    // in both runs alike.
    EXPECT_EQ(hostile.settleLeftOut, clean.settleLeftOut + bad.size());
}

} // namespace HostileRowsTests
