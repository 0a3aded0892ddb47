// The subscription detail sheet over a real database: the grid, mark and
// options by kind, the blocks shown and their remembered open state, the
// live row (empty once deleted), and the delete whose dismissed bill
// question says "操作已取消" once. The editor page's rows by plan, its linked
// bill followed live, the focused row kept across a rebuild, and the
// category wheel that Escape leaves alone.
#include "features/functions/subscription/subscription_detail_sheet.h"

#include "common/clock.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "features/functions/subscription/subscription_database_test.h"
#include "features/functions/subscription/subscription_edit_page.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "platform/key_value_store.h"
#include "support/dialog_test_window.h"
#include "support/qt_printers.h"
#include "support/recording_toasts.h"
#include "widgets/calendar_date_picker/single_cupertino_picker.h"
#include "widgets/expandable_controller.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_wheel.h"
#include "widgets/zy_sliding_control.h"

#include "support/widget_actions.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>

namespace {

QDateTime detailAt(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// The name and the price of 10 are fixed, so a total in the detail grid is simply ten times the
// number of periods. Returns the aid of the new row.
qint64 storeSubscription(const QString &extra, const QDateTime &start, std::optional<qint64> rid = std::nullopt,
                         std::optional<qint64> del = std::nullopt)
{
    AssetBean bean;
    bean.type = 3;
    bean.name = QStringLiteral("Video");
    bean.unitPrice = 10;
    bean.date = start;
    bean.extra = extra;
    bean.rid = rid;
    bean.del = del;
    return dbInstance().dao<AssetBeanDao>().insertFn(bean);
}

// The toast recorder, the window and the close counter are members because the sheet's callback
// and the presenter refer to them for as long as a case runs.
class SubscriptionDetailTest : public SubscriptionDatabaseTest
{
protected:
    void SetUp() override
    {
        SubscriptionDatabaseTest::SetUp();
        setToastPresenter(&toasts);
        // Clears the remembered open state, so that each case starts with the default, in which
        // both blocks are expanded.
        for (const char *key :
             {SubscriptionDetailSheet::kBillExpandedKey, SubscriptionDetailSheet::kAutoRenewExpandedKey})
            KeyValueStore::instance().remove(QString::fromLatin1(key));
    }
    void TearDown() override
    {
        // Dialogs still closing are waited for while the recorder is in place. The presenter is
        // then unset before the recorder goes with the fixture.
        window.waitUntilClear();
        setToastPresenter(nullptr);
        SubscriptionDatabaseTest::TearDown();
    }
    // Builds the sheet from the stored row and waits until it has both a shown row and a filled
    // grid, since neither need be there right after construction. The aid must exist, as the
    // result of assetOf is dereferenced unchecked. Each call of the close callback adds one to
    // closed.
    std::unique_ptr<SubscriptionDetailSheet> sheetOf(qint64 aid)
    {
        auto sheet = std::make_unique<SubscriptionDetailSheet>(*dbInstance().dao<AssetBeanDao>().assetOf(aid), true,
                                                               [this] { ++closed; });
        processEventsUntil([&] { return sheet->shown().has_value() && !sheet->gridTexts().isEmpty(); });
        return sheet;
    }

    RecordingToasts toasts;
    DialogTestWindow window;
    int closed = 0;
};

// Each kind is stored with the same start and linked bill, so differences in the grid, mark,
// options and bill block come from the extra fields alone.
TEST_F(SubscriptionDetailTest, TheGridMarkAndOptionsFollowTheKind)
{
    // All period counts below depend on this date. A monthly plan from 15 March has begun on 15
    // March, 15 April and 15 May, which gives 3 periods, ¥30.00 and 15 June as the next renewal.
    ScopedFixedClock clock(detailAt(2025, 5, 20));
    const qint64 rid = insertBill(std::nullopt);
    // Ten days before the fixed now, so the one-off counts as expired. The permanent case carries
    // the same date and must ignore it: no expiry row and no mark.
    const qint64 end = detailAt(2025, 5, 10).toMSecsSinceEpoch();
    // Between the second and the third monthly date. Only 15 March and 15 April count, giving 2
    // periods and ¥20.00, and the subscription runs out on 15 May, the end of the last paid month.
    const qint64 stop = detailAt(2025, 4, 20).toMSecsSinceEpoch();
    const struct
    {
        const char *name;
        QString extra;
        // Titles and values alternate in one flat list, so the order of the rows is checked along
        // with their text. In the last case the first period runs from 15 to 25 March, which makes
        // the cycle 10 days. Starts on 15 and 25 March, 4, 14 and 24 April, 4 and 14 May are 7
        // periods, ¥70.00, with 24 May next. The time stays 10:00 although Berlin changes its
        // clocks on 30 March, so the steps are calendar days, not fixed spans of milliseconds.
        QStringList grid;
        QString mark;
        // Order matters here as well. A renewing plan offers stop where the others offer buying
        // again, and a stopped one can no longer be edited.
        QStringList actions;
        bool billBlock;
    } cases[] = {
        {"renewing monthly",
         QStringLiteral(R"({"type":0,"recycle":3,"auto":true})"),
         {QStringLiteral("订阅类型"), QStringLiteral("周期订阅"), QStringLiteral("订阅周期"), QStringLiteral("按月"),
          QStringLiteral("订阅时间"), QStringLiteral("2025-03-15 10:00"), QStringLiteral("下次续费"),
          QStringLiteral("2025-06-15 10:00"), QStringLiteral("总支出"), QStringLiteral("¥30.00"),
          QStringLiteral("已订阅期数"), QStringLiteral("3 期")},
         QStringLiteral("自动续费"),
         {QStringLiteral("归档"), QStringLiteral("删除"), QStringLiteral("编辑"), QStringLiteral("停止")},
         false},
        {"stopped",
         QStringLiteral(R"({"type":0,"recycle":3,"auto":true,"stopDate":%1})").arg(stop),
         {QStringLiteral("订阅类型"), QStringLiteral("周期订阅"), QStringLiteral("订阅周期"), QStringLiteral("按月"),
          QStringLiteral("订阅时间"), QStringLiteral("2025-03-15 10:00"), QStringLiteral("到期时间"),
          QStringLiteral("2025-05-15 10:00"), QStringLiteral("停止续费"), QStringLiteral("2025-04-20 10:00"),
          QStringLiteral("总支出"), QStringLiteral("¥20.00"), QStringLiteral("已订阅期数"), QStringLiteral("2 期")},
         QString(),
         {QStringLiteral("归档"), QStringLiteral("删除"), QStringLiteral("重购")},
         false},
        {"expired one-off with a bill",
         QStringLiteral(R"({"type":0,"recycle":0,"endDate":%1})").arg(end),
         {QStringLiteral("订阅类型"), QStringLiteral("一次性费用"), QStringLiteral("订阅周期"),
          QStringLiteral("自定义"), QStringLiteral("订阅时间"), QStringLiteral("2025-03-15 10:00"),
          QStringLiteral("到期时间"), QStringLiteral("2025-05-10 10:00")},
         QStringLiteral("已过期"),
         {QStringLiteral("归档"), QStringLiteral("删除"), QStringLiteral("编辑"), QStringLiteral("重购")},
         true},
        {"permanent",
         QStringLiteral(R"({"type":1,"endDate":%1})").arg(end),
         {QStringLiteral("订阅类型"), QStringLiteral("永久有效"), QStringLiteral("开始时间"),
          QStringLiteral("2025-03-15 10:00")},
         QString(),
         {QStringLiteral("归档"), QStringLiteral("删除"), QStringLiteral("编辑"), QStringLiteral("重购")},
         true},
        {"custom renewing every 10 days",
         QStringLiteral(R"({"type":0,"recycle":0,"auto":true,"endDate":%1})")
             .arg(detailAt(2025, 3, 25).toMSecsSinceEpoch()),
         {QStringLiteral("订阅类型"), QStringLiteral("周期订阅"), QStringLiteral("订阅周期"), QStringLiteral("每10天"),
          QStringLiteral("订阅时间"), QStringLiteral("2025-03-15 10:00"), QStringLiteral("下次续费"),
          QStringLiteral("2025-05-24 10:00"), QStringLiteral("总支出"), QStringLiteral("¥70.00"),
          QStringLiteral("已订阅期数"), QStringLiteral("7 期")},
         QStringLiteral("自动续费"),
         {QStringLiteral("归档"), QStringLiteral("删除"), QStringLiteral("编辑"), QStringLiteral("停止")},
         false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // A renewing one with a bill linked shows no bill block.
        const qint64 aid = storeSubscription(k.extra, detailAt(2025, 3, 15), rid);
        auto sheet = sheetOf(aid);
        EXPECT_EQ(sheet->gridTexts(), k.grid);
        EXPECT_EQ(sheet->statusMark(), k.mark);
        EXPECT_EQ(sheet->actionNames(), k.actions);
        EXPECT_EQ(sheet->showsBillBlock(), k.billBlock);
    }
}

TEST_F(SubscriptionDetailTest, TheRowIsFollowedLiveAndABlockStaysClosed)
{
    ScopedFixedClock clock(detailAt(2025, 5, 20));
    const qint64 rid = insertBill(std::nullopt);
    const qint64 aid = storeSubscription(QStringLiteral(R"({"type":1})"), detailAt(2025, 3, 15), rid);
    auto sheet = sheetOf(aid);
    EXPECT_TRUE(sheet->billPanel()->isExpanded());
    // The closed state is remembered outside the sheet: the second sheet below opens with this
    // block closed, while the renewal block, kept under its own key, stays open.
    sheet->billPanel()->setExpanded(false);
    // Archiving swaps the button once the row is written.
    SubscriptionManagerController &controller
        = *PageControllerRegistry::instance().find<SubscriptionManagerController>();
    // The case registers no list controller itself, so one has to be in the registry once a sheet
    // has been built. Archiving goes through it and not through the sheet, which has to learn of
    // the change from the data.
    controller.onArchiveTap(*sheet->shown());
    processEventsUntil([&] { return sheet->actionNames().contains(QStringLiteral("恢复")); });
    EXPECT_EQ(sheet->actionNames().first(), QStringLiteral("恢复"));

    auto second = sheetOf(aid);
    EXPECT_FALSE(second->billPanel()->isExpanded());
    EXPECT_TRUE(second->autoRenewPanel()->isExpanded());

    // Deletes through the DAO, past both the sheet and the controller, so the sheet can only
    // notice by following the database.
    dbInstance().dao<AssetBeanDao>().deleteFn(*second->shown());
    processEventsUntil([&] { return !second->shown().has_value(); });
    ASSERT_TRUE(second->emptyView());
    EXPECT_EQ(second->emptyView()->height(), 300);
}

TEST_F(SubscriptionDetailTest, ADismissedBillQuestionSaysCancelledOnce)
{
    ScopedFixedClock clock(detailAt(2025, 5, 20));
    const qint64 rid = insertBill(std::nullopt);
    const qint64 aid = storeSubscription(QStringLiteral(R"({"type":1})"), detailAt(2025, 3, 15), rid);
    auto sheet = sheetOf(aid);
    // Puts the sheet inside the test window, where the dialogs it opens can be found and clicked.
    sheet->setParent(window.get());
    QCoro::Task<> removing = sheet->remove();
    // Confirm the question, then dismiss the bill question.
    ASSERT_TRUE(window.settledTop());
    QTest::keyClick(window.settledTop(), Qt::Key_Return);
    // The confirmed question may still be on its way out. The click on the barrier has to reach
    // the bill question, so the wait asks for a single route that is settled and has its content
    // built.
    processEventsUntil([&] {
        return window.routes().size() == 1 && window.top() && window.top()->isSettled()
            && window.top()->content()->findChild<QWidget *>();
    });
    window.clickBarrier();
    awaitTask(std::move(removing));
    EXPECT_EQ(toasts.messages.count(QStringLiteral("操作已取消")), 1);
    // A dismissed bill question cancels the whole delete: the row is still stored and the sheet
    // has not asked to be closed.
    EXPECT_TRUE(dbInstance().dao<AssetBeanDao>().assetOf(aid));
    EXPECT_EQ(closed, 0);
    // Ownership passes from the pointer to the event loop, which deletes the sheet later and not
    // at the end of this scope.
    sheet.release()->deleteLater();
}

// The pages are children of this window. A case deletes its page itself, and TearDown then waits
// for dialogs still closing before the base cleans up.
class SubscriptionEditPageTest : public SubscriptionDatabaseTest
{
protected:
    void TearDown() override
    {
        window.waitUntilClear();
        SubscriptionDatabaseTest::TearDown();
    }
    DialogTestWindow window;
};

TEST_F(SubscriptionEditPageTest, RowsFollowThePlanAndRenewal)
{
    ScopedFixedClock clock(detailAt(2025, 5, 20));
    // No subscription is passed, so the page starts a new one. Its plan begins as a single payment
    // with an end date, as the first list of rows shows.
    auto *page = new SubscriptionEditPage(std::nullopt, false, {}, window.get());
    page->resize(420, 800);
    page->QWidget::show();
    SubscriptionEditController &c = *page->controller();
    // The page registers its controller under a tag of its own, and the lookup by that tag must
    // give the same object.
    EXPECT_EQ(PageControllerRegistry::instance().find<SubscriptionEditController>(page->controllerTag()), &c);
    const QString cycle = QStringLiteral("订阅周期"), start = QStringLiteral("订阅时间"),
                  end = QStringLiteral("到期时间"), renew = QStringLiteral("自动续费"),
                  recycle = QStringLiteral("关联周期账单"), bill = QStringLiteral("关联账单");
    const QString category = QStringLiteral("类别"), price = QStringLiteral("订阅价格");
    EXPECT_EQ(page->rowTitles(), (QStringList {category, price, cycle, start, end, renew, bill}));
    // Renewal replaces the end date row, as the end is now worked out: one month from the fixed 20
    // May is 20 June. The link changes from a single bill to a recurring one.
    c.setAutoRenew(true);
    EXPECT_EQ(page->rowTitles(), (QStringList {category, price, cycle, start, renew, recycle}));
    EXPECT_EQ(c.extra.get().endDate(), detailAt(2025, 6, 20));
    // A custom cycle has no length of its own, so the end date row returns even though renewal is
    // still on.
    c.setRecycle(0);
    EXPECT_EQ(page->rowTitles(), (QStringList {category, price, cycle, start, end, renew, recycle}));
    // A permanent subscription drops the cycle, end and renewal rows, and the link is to a single
    // bill again, without the case switching renewal off first.
    c.setType(1);
    EXPECT_EQ(page->rowTitles(), (QStringList {category, price, start, bill}));
    // Typing reaches the record at once, untrimmed.
    QTest::keyClicks(page->nameField(), QStringLiteral(" Vi"));
    EXPECT_EQ(c.subscription.get().name, QStringLiteral(" Vi"));
    // Copied before the delete, as the page can't be asked afterwards. The lookup must then find
    // nothing: the controller goes with its page.
    const QString tag = page->controllerTag();
    delete page;
    EXPECT_FALSE(PageControllerRegistry::instance().find<SubscriptionEditController>(tag));
}

TEST_F(SubscriptionEditPageTest, TheCategoryWheelOpensOnTheCurrentOneAndEscapeChangesNothing)
{
    auto *page = new SubscriptionEditPage(std::nullopt, false, {}, window.get());
    page->QWidget::show();
    SubscriptionEditController &c = *page->controller();
    // Categories are kept as translated text, so the expected values go through translate() too
    // and do not depend on the language.
    c.setCategory(translate(QStringLiteral("工具")));
    QCoro::Task<> choosing = c.onCategoryTap(window.get());
    ASSERT_TRUE(window.settledTop());
    auto *picker = window.settledTop()->findChild<SingleCupertinoPicker *>();
    ASSERT_TRUE(picker);
    // The wheel opens on the entry set above, at index 7. The later steps build on this: one step
    // up gives the entry at 6, and the next opening starts there and goes up to 5.
    EXPECT_EQ(picker->index(), 7);
    window.pressEscape();
    // The task ends only once the dialog is answered, so the category is read after awaiting it.
    awaitTask(std::move(choosing));
    EXPECT_EQ(c.extra.get().category(), translate(QStringLiteral("工具")));

    // Enter takes the entry under the wheel.
    choosing = c.onCategoryTap(window.get());
    // Each opening builds a new picker. The pointer from the previous dialog must not be used
    // again, so it is looked up afresh.
    picker = window.settledTop()->findChild<SingleCupertinoPicker *>();
    ASSERT_TRUE(picker);
    QTest::keyClick(picker->wheel(), Qt::Key_Up);
    QTest::keyClick(picker->wheel(), Qt::Key_Return);
    awaitTask(std::move(choosing));
    EXPECT_EQ(c.extra.get().category(), translate(QStringLiteral("金融")));

    // So does its OK button, for the pointer.
    choosing = c.onCategoryTap(window.get());
    picker = window.settledTop()->findChild<SingleCupertinoPicker *>();
    ASSERT_TRUE(picker);
    QTest::keyClick(picker->wheel(), Qt::Key_Up);
    auto *ok = window.settledTop()->findChild<QWidget *>(QStringLiteral("SubscriptionCategoryOk"));
    ASSERT_NE(ok, nullptr);
    clickCentre(ok);
    awaitTask(std::move(choosing));
    EXPECT_EQ(c.extra.get().category(), translate(QStringLiteral("购物")));
    delete page;
}

TEST_F(SubscriptionEditPageTest, TheLinkedBillIsFollowedLiveAndTheFocusedRowKeepsTheFocusAcrossARebuild)
{
    ScopedFixedClock clock(detailAt(2025, 5, 20));
    const qint64 rid = insertBill(std::nullopt);
    const qint64 aid = storeSubscription(QStringLiteral(R"({"type":1})"), detailAt(2025, 3, 15), rid);
    auto *page = new SubscriptionEditPage(dbInstance().dao<AssetBeanDao>().assetOf(aid), false, {}, window.get());
    page->resize(420, 800);
    page->QWidget::show();
    const QString bill = QStringLiteral("关联账单"), price = QStringLiteral("订阅价格");
    ASSERT_TRUE(page->rowTitles().contains(bill));
    // The row is there at once, but its value depends on looking up the bill and may come later,
    // hence the wait.
    EXPECT_TRUE(processEventsUntil([&] { return page->rowValue(bill) == QStringLiteral("已关联"); }));

    // Finds a row by its accessible name. Hidden tiles are passed over, since a rebuild can leave
    // replaced rows among the page's children for a while.
    const auto tileOf = [page](const QString &title) -> QWidget * {
        for (MyListTile *tile : page->findChildren<MyListTile *>())
            if (tile->accessibleName() == title && !tile->isHidden())
                return tile;
        return nullptr;
    };
    QWidget *before = tileOf(price);
    ASSERT_TRUE(before);
    before->setFocus();
    // The focus must really be on the old row before the rename, or the check on the new row would
    // prove nothing.
    ASSERT_TRUE(processEventsUntil([&] { return before->hasFocus(); }));
    // A rename rebuilds every row: the new price row takes the focus over.
    page->controller()->setName(QStringLiteral("Music"));
    QWidget *after = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (after = tileOf(price)) != nullptr; }));
    // From the rename on, the old pointer serves only for this comparison; the tile behind it may
    // already be gone.
    EXPECT_NE(after, before);
    EXPECT_TRUE(processEventsUntil([&] { return after->hasFocus(); }));

    // A bill deleted elsewhere no longer shows as linked.
    ASSERT_TRUE(BillController::instance().deleteBills({*BillController::instance().billOf(rid)}));
    // The bill is deleted through its own controller and the page is told nothing, so the value
    // can only clear if the page follows the bill.
    EXPECT_TRUE(processEventsUntil([&] { return page->rowValue(bill).isEmpty(); }));
    delete page;
}

TEST_F(SubscriptionEditPageTest, ABackgroundClickFreesTheTextFieldsAndEscapeLeavesThroughTheEmbedding)
{
    int closings = 0;
    auto *page = new SubscriptionEditPage(
        std::nullopt, false, [&closings] { ++closings; }, window.get());
    page->resize(420, 800);
    page->QWidget::show();
    // The name and remark fields are cast to their common base so that one list can hold both and
    // each gets the same check.
    for (QWidget *field : {static_cast<QWidget *>(page->nameField()), static_cast<QWidget *>(page->remarkField())}) {
        field->setFocus();
        ASSERT_TRUE(processEventsUntil([&] { return field->hasFocus(); }));
        // Two pixels in from the lower left corner, at (2, 798) for a height of 800, where no row
        // or field should lie. The focus must be gone as soon as the click returns, with no
        // further events.
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(2, page->height() - 2));
        EXPECT_FALSE(field->hasFocus());
    }
    // Sent to the page itself now that no field has the focus. The page only reports through the
    // callback, exactly once, and leaves closing to whoever embeds it.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(closings, 1);
    // Deleted by hand while closings still exists, as the page's callback holds a reference to
    // that local.
    delete page;
}

} // namespace
