// The sale and gift sheet and the detail sheet of a holding, with the gold
// list page's controller registered as in the application.
#include "features/functions/gold/gold_manager_controller.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/gold/gold_sheets.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/gold_holdings.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/local_times.h"
#include "support/gold_pages_setup.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "widgets/expandable_controller.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace GoldSheetsTests {

// Drives the sale, gift and detail sheets against a fresh database and checks what they show,
// refuse and store. Holdings are inserted straight through AssetBeanDao, and a test reads a row
// again when it needs the stored result, because the beans it holds are copies. The list page
// opened in SetUp supplies the controller through which one test sells and archives. Refusals are
// read from the recorded toasts. The detail sheet follows the stored row asynchronously, so its
// tests pump events until the awaited text, action or bean appears.
class GoldSheetsTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        startGoldPages(toasts);
        // Built here and not as a member initialiser, which would run before SetUp has prepared
        // the database and the gold pages.
        list = std::make_unique<GoldManagerPage>();
    }
    void TearDown() override
    {
        // The page goes first, while the controller registry and the database it was built on
        // still exist.
        list.reset();
        PageControllerRegistry::instance().clear();
        // The recorder is a member and dies with the fixture after TearDown, so no presenter may
        // stay registered beyond this point.
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Inserts a holding of type 1 and returns the bean with the id the insert gave it. The
    // quantity must not be zero, since the unit price is derived from it: stored(10, 4000) gives
    // 400 a gram.
    static AssetBean stored(double quantity, double cost)
    {
        AssetBean gold;
        gold.type = 1;
        gold.name = QStringLiteral("金条");
        gold.quantity = quantity;
        gold.totalCost = cost;
        gold.unitPrice = cost / quantity;
        gold.date = at(2024, 5, 1);
        gold.aid = dbInstance().dao<AssetBeanDao>().insertFn(gold);
        return gold;
    }
    // Finds the row by id among the available assets of type 1, the type stored() writes. A row
    // that is not listed comes back as a default bean, not as an error.
    static AssetBean reread(const AssetBean &gold)
    {
        for (const AssetBean &row : dbInstance().dao<AssetBeanDao>().availableAssetsOf(1))
            if (row.aid == gold.aid)
                return row;
        return {};
    }

    RecordingToasts toasts;
    std::unique_ptr<GoldManagerPage> list;
};

TEST_F(GoldSheetsTest, ANewSaleStartsWithTheWholeRemainderAndRefusesBadFigures)
{
    ScopedFixedClock clock(at(2025, 4, 2, 9));
    const AssetBean gold = stored(10, 4000);
    GoldTransactionSheet sheet(gold, 1, std::nullopt, 0, {});
    EXPECT_DOUBLE_EQ(sheet.transaction().quantity, 10);
    EXPECT_EQ(sheet.transaction().date, at(2025, 4, 2, 9));
    // The limit is the remainder of 10. Too much weight and a weight of zero or less are refused
    // with different messages, and neither changes the quantity already held.
    EXPECT_FALSE(sheet.applyWeight(10.5));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("重量不能大于剩余重量"));
    for (const double grams : {0.0, -1.0}) {
        EXPECT_FALSE(sheet.applyWeight(grams));
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入正确的黄金重量"));
    }
    EXPECT_DOUBLE_EQ(sheet.transaction().quantity, 10);
    EXPECT_TRUE(sheet.applyAmount(0));
    // A negative amount as small as rounding noise passes like zero, while -1 is refused.
    EXPECT_TRUE(sheet.applyAmount(-0.0000001));
    EXPECT_FALSE(sheet.applyAmount(-1));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入正确的金额"));
    EXPECT_TRUE(sheet.applyAmount(4600));

    // A bill of the same day leaves the time; one of another day moves it.
    BillBean same;
    same.rid = 7;
    same.billTime = at(2025, 4, 2, 20);
    sheet.applyBill(same);
    // The bill is at 20:00 and the sheet keeps its 9:00, so the comparison is by day and not by
    // time.
    EXPECT_EQ(sheet.transaction().date, at(2025, 4, 2, 9));
    BillBean other;
    other.rid = 8;
    other.billTime = at(2025, 3, 1, 20);
    sheet.applyBill(other);
    // On another day the bill's full time is taken, 20:00 included, and the newer link replaces
    // rid 7.
    EXPECT_EQ(sheet.transaction().date, at(2025, 3, 1, 20));
    EXPECT_EQ(sheet.transaction().rid, 8);

    ASSERT_TRUE(sheet.save());
    // The bean from stored() knows nothing of the sale; the consumed weight is found on the row
    // just written.
    const AssetBean sold = reread(gold);
    EXPECT_DOUBLE_EQ(*sold.consumed, 10);
    // The saved transaction has an id of six characters, the length the hand-written ids below
    // also use.
    EXPECT_EQ(GoldHoldings::transactionsOf(sold).first().id.size(), 6);

    // Nothing left: a new one starts at 0 and any weight is refused.
    GoldTransactionSheet empty(sold, 2, std::nullopt, 0, {});
    // The remainder is 10 - 10 = 0. The reread bean has to be passed in, because the first one
    // would still offer 10.
    EXPECT_DOUBLE_EQ(empty.transaction().quantity, 0);
    EXPECT_FALSE(empty.applyWeight(0.5));
}

TEST_F(GoldSheetsTest, AGiftNeedsItsReceiver)
{
    const AssetBean gold = stored(10, 4000);
    GoldTransactionSheet sheet(gold, 2, std::nullopt, 0, {});
    // The weight already defaults to the whole remainder, so the missing name is what stops this
    // save. The refusal leaves the sheet usable, and the same one saves once the name is set.
    EXPECT_FALSE(sheet.save());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请填写赠送人"));
    sheet.applyName(QStringLiteral("妹妹"));
    EXPECT_TRUE(sheet.save());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("操作成功"));
}

TEST_F(GoldSheetsTest, DetailFiguresFollowWhatIsLeft)
{
    const AssetBean gold = stored(10, 4000);
    GoldDetailSheet detail(gold, 0, {});
    ASSERT_TRUE(processEventsUntil([&] { return detail.figureTexts().contains(QStringLiteral("当前金价")); }));
    const QStringList figures = detail.figureTexts();
    // Labels and values alternate in one flat list, so a value sits one place after its label. The
    // last six characters are compared, leaving out the sign and whatever precedes the digits.
    EXPECT_EQ(figures.value(figures.indexOf(QStringLiteral("预估收益")) + 1).right(6), QStringLiteral("500.00"));
    EXPECT_TRUE(figures.value(figures.indexOf(QStringLiteral("预估收益")) + 1).startsWith(u'+'));
    // 500 gained on a cost of 4000 is 12.50%, which values the 10 g at 4500, or 450 a gram.
    EXPECT_EQ(figures.value(figures.indexOf(QStringLiteral("收益率")) + 1), QStringLiteral("+12.50%"));
    EXPECT_TRUE(detail.actionNames().contains(QStringLiteral("卖出")));

    // Sold whole for 4800: the gain and no more selling.
    GoldTransaction sale;
    sale.id = QStringLiteral("abcdef");
    sale.quantity = 10;
    sale.amount = 4800;
    // The sale goes through the list's controller and not through the sheet, which has to notice
    // the changed row itself. The type is left at its default, which counts as a sale.
    list->controller()->updateTransaction(gold, sale);
    // contains() compares whole entries, so the earlier label 预估收益 does not end this wait too
    // soon.
    ASSERT_TRUE(processEventsUntil([&] { return detail.figureTexts().contains(QStringLiteral("收益")); }));
    // (4800 - 4000) / 4000 is 20.00%.
    EXPECT_EQ(detail.figureTexts().value(detail.figureTexts().indexOf(QStringLiteral("收益率")) + 1),
              QStringLiteral("+20.00%"));
    EXPECT_FALSE(detail.actionNames().contains(QStringLiteral("卖出")));

    // Archived: restore instead of archive.
    list->controller()->onArchiveTap(*detail.shown());
    ASSERT_TRUE(processEventsUntil([&] { return detail.actionNames().contains(QStringLiteral("恢复")); }));

    // The panel state is the next sheet's.
    detail.transactionsPanel()->setExpanded(true);
    GoldDetailSheet next(gold, 0, {});
    // The first sheet is still open here, so the state is shared at the moment it changes and not
    // when a sheet closes.
    EXPECT_TRUE(next.transactionsPanel()->isExpanded());
    next.transactionsPanel()->setExpanded(false);

    // The row gone: the empty view.
    GoldHoldings::deleteHolding(*detail.shown(), false);
    ASSERT_TRUE(processEventsUntil([&] { return !detail.shown().has_value(); }));
    EXPECT_TRUE(detail.actionNames().isEmpty());
}

TEST_F(GoldSheetsTest, DetailRowsShowEachTransactionAndStayWhileTheRowIsUnchanged)
{
    BillBean bill;
    bill.amount = 900;
    bill.billTime = at(2024, 5, 2);
    GoldTransaction linked;
    linked.id = QStringLiteral("sale01");
    linked.quantity = 2;
    linked.amount = 900;
    linked.remark = QStringLiteral("卖给银行");
    linked.date = at(2024, 5, 2);
    linked.rid = saveBill(bill);
    GoldTransaction given;
    given.id = QStringLiteral("gift02");
    given.type = 2;
    given.quantity = 0.5;
    given.name = QStringLiteral("妹妹");
    given.date = at(2024, 5, 3);
    // withTransaction() returns a changed bean and leaves the row alone; updateFn below writes
    // both transactions at once.
    AssetBean gold = GoldHoldings::withTransaction(GoldHoldings::withTransaction(stored(10, 4000), linked), given);
    dbInstance().dao<AssetBeanDao>().updateFn(gold);
    gold = reread(gold);

    GoldDetailSheet detail(gold, 0, {});
    detail.resize(420, 900);
    // Looks the row up by object name at each call, so it finds the present widget even after the
    // rows were rebuilt.
    const auto row = [&](const char *id) {
        return detail.findChild<GoldTransactionRow *>(QStringLiteral("goldTransaction_") + QString::fromLatin1(id));
    };
    ASSERT_NE(row("sale01"), nullptr);
    ASSERT_NE(row("gift02"), nullptr);
    const QStringList sale = row("sale01")->texts();
    // The size is asserted before the fixed positions are read, since at() must not go past the
    // end.
    ASSERT_EQ(sale.size(), 5);
    EXPECT_EQ(sale.at(0), QStringLiteral("卖出"));
    EXPECT_TRUE(sale.at(1).contains(QStringLiteral("900")));
    EXPECT_EQ(sale.at(2), QStringLiteral("-2克"));
    EXPECT_EQ(sale.at(3), QStringLiteral("卖给银行"));
    // A gift has its receiver in the second place, where a sale has its amount.
    EXPECT_EQ(row("gift02")->texts().mid(0, 3),
              (QStringList {QStringLiteral("赠送"), QStringLiteral("妹妹"), QStringLiteral("-0.5克")}));
    // Only the sale with a bill has the way to it, showing its amount.
    const auto *link = row("sale01")->findChild<QPushButton *>(QStringLiteral("goldTransactionBillLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), sale.at(1));
    EXPECT_EQ(row("gift02")->findChild<QPushButton *>(QStringLiteral("goldTransactionBillLink")), nullptr);
    EXPECT_GE(row("gift02")->sizeHint().height(), 48);

    // The stored row answered again unchanged keeps the rows; a change
    // builds them again.
    const QPointer<GoldTransactionRow> kept = row("gift02");
    for (int pass = 0; pass < 5; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(row("gift02"), kept.data());
    gold.remark = QStringLiteral("新备注");
    dbInstance().dao<AssetBeanDao>().updateFn(gold);
    ASSERT_TRUE(processEventsUntil([&] { return detail.shown() && detail.shown()->remark == gold.remark; }));
    // Plain event processing may leave deleteLater() requests pending, so they are delivered here
    // before the old row is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
    EXPECT_NE(row("gift02"), nullptr);
}

TEST_F(GoldSheetsTest, DetailPictureGiftsAndALinkedBillGoneElsewhere)
{
    // Returns the sheet once its figures are there. EXPECT is used because ASSERT cannot leave a
    // lambda that returns a value.
    const auto detailOf = [](const AssetBean &gold) {
        auto sheet = std::make_unique<GoldDetailSheet>(gold, 0, [] {});
        EXPECT_TRUE(processEventsUntil([&] { return !sheet->figureTexts().isEmpty(); }));
        return sheet;
    };
    const auto badge = [](const GoldDetailSheet &sheet) {
        const QLabel *count = sheet.findChild<QLabel *>(QStringLiteral("goldDetailPhotoCount"));
        return count ? count->text() : QString();
    };
    AssetBean gold = stored(10, 4000);
    // The sheet follows the stored row, so every case is stored first.
    const auto store = [](const AssetBean &row) { dbInstance().dao<AssetBeanDao>().updateFn(row); };
    gold.photos = QStringLiteral("https://img.invalid/1.jpg");
    store(gold);
    EXPECT_EQ(badge(*detailOf(gold)), QString()) << "one photo shows no count";
    gold.photos = QStringLiteral("https://img.invalid/1.jpg,https://img.invalid/2.jpg");
    // Photos are one comma-separated string, so two addresses give a count of 2.
    store(gold);
    EXPECT_EQ(badge(*detailOf(gold)), QStringLiteral("2"));

    // A received gift without a giver: "--", and no purchase figures.
    AssetBean received = stored(5, 1);
    received.totalCost = 0;
    received.unitPrice = 0;
    GoldExtra extra;
    extra.setMode(2);
    received.setExtraInfo(extra);
    store(received);
    const QStringList figures = detailOf(received)->figureTexts();
    EXPECT_EQ(figures.value(figures.indexOf(QStringLiteral("赠送人")) + 1), QStringLiteral("--"));
    for (const char *absent : {"购入总价", "单价(每克)", "预估收益", "收益率"})
        EXPECT_FALSE(figures.contains(QString::fromUtf8(absent))) << absent;

    // A gift out of a holding without its recipient shows "--" in its row.
    GoldTransaction given;
    given.id = QStringLiteral("gift01");
    given.type = 2;
    given.quantity = 1;
    const AssetBean withGift = GoldHoldings::withTransaction(stored(10, 4000), given);
    store(withGift);
    const auto rowTexts = [](const GoldDetailSheet &sheet, const QString &id) {
        // A missing row yields an empty list, so the expectation fails instead of dereferencing
        // null.
        QStringList texts;
        if (const auto *row = sheet.findChild<GoldTransactionRow *>(QStringLiteral("goldTransaction_") + id))
            texts = row->texts();
        return texts;
    };
    EXPECT_TRUE(rowTexts(*detailOf(withGift), QStringLiteral("gift01")).contains(QStringLiteral("--")));

    // The linked bill deleted elsewhere: the next rendering has no bill card.
    BillBean bill;
    bill.amount = 4000;
    bill.billTime = at(2024, 5, 1);
    gold.photos.reset();
    gold.rid = saveBill(bill);
    store(gold);
    std::unique_ptr<GoldDetailSheet> linked = detailOf(gold);
    EXPECT_NE(linked->findChild<QWidget *>(QStringLiteral("goldDetailBillPanel")), nullptr);
    BillController::instance().deleteBillsDB({*gold.rid});
    // The changed remark alters the holding's own row, which makes the open sheet render again
    // after the bill is gone.
    gold.remark = QStringLiteral("改了备注");
    store(gold);
    ASSERT_TRUE(processEventsUntil([&] { return linked->shown() && linked->shown()->remark == gold.remark; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(linked->findChild<QWidget *>(QStringLiteral("goldDetailBillPanel")), nullptr);
}

} // namespace GoldSheetsTests
