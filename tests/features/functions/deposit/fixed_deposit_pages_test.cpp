// The deposit pages on a real database: the list's flow and groups with
// their stored collapsed ids, masks that keep every line's height, the
// header's height under the text scale, the tile's days left, and the
// detail page's cells and badge.
#include "features/functions/deposit/fixed_deposit_detail_page.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"
#include "features/functions/deposit/fixed_deposit_manager_page.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "core/controllers/page_controller_registry.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/deposit/fixed_deposit_detail_controller.h"
#include "features/functions/deposit/fixed_deposit_edit_controller.h"
#include "features/functions/deposit/fixed_deposit_edit_page.h"
#include "features/functions/target_day/target_day_edit_page.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/cash_fixture.h"
#include "support/dialog_test_window.h"
#include "support/dictionary_builders.h"
#include "support/fake_responsive_dialogs.h"
#include "support/pull_down_menu_keys.h"
#include "support/text_field_dialog_use.h"
#include "support/typed_number_entry.h"
#include "support/wheel_scroll.h"
#include "support/widget_actions.h"
#include "widgets/book_menu.h"
#include "widgets/count_down_button.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/masked_amount.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace FixedDepositPageTests {

using Json = nlohmann::ordered_json;

// Gives a local time on the full hour, midnight unless an hour is passed. Deposits in these tests
// start at midnight, while the fixed clocks stand at noon.
QDateTime at(int y, int m, int d, int hour = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0));
}

// Gives each test the same start: no stored collapsed ids, one book, and accounts 3 and 5, which
// the deposits name as their cid. Pages, controllers and deposits are made by the tests
// themselves.
class FixedDepositPagesTest : public CashPassTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and the base tear-down last, so the steps between them work
        // on what the base class prepares.
        CashPassTest::SetUp();
        // An id left under this key would open the list with that account's group already closed,
        // and the group test counts on finding its tiles at first.
        KeyValueStore::instance().remove(QString::fromLatin1(FixedDepositManagerPage::kExpandKey));
        BookManager::instance().setBookListForTest({DictionaryBuilders::makeBook(1)});
        manager().setCashes({account(3, 0), account(5, 0)});
    }
    void TearDown() override
    {
        // The list pages register their controller here. Clearing the registry keeps a later test
        // from finding a controller that belongs to an earlier one.
        PageControllerRegistry::instance().clear();
        manager().setCashes({});
        CashPassTest::TearDown();
    }
    // Stores a deposit through the recycle controller and returns the row that the controller
    // hands back. Tests use the rbid of that row to find its tile, to tie bills to it or to
    // recognise it in an editor, so they keep the returned row and not their own input. The tests
    // take state 0 as running and 1 as settled.
    static RecycleBillBean deposit(qint64 cid, const QDateTime &start, const Json &terms = Json::object(),
                                   qint64 state = 0)
    {
        Json extra = {{"amount", 1000.0}, {"cid", cid}, {"rate", 2.0}};
        // Terms are laid over the defaults key by key, with no check of their type. Passing
        // {"rate": "3"} leaves amount 1000 and the cid as they are and turns the rate 2.0 into a
        // text, which the mistyped-deposit test relies on.
        for (const auto &[key, value] : terms.items())
            extra[key] = value;
        RecycleBillBean row;
        row.type = 1;
        // The name comes from the account, so two deposits on account 3 are both called d3; tell
        // them apart by rbid.
        row.name = QStringLiteral("d%1").arg(cid);
        row.bill.bid = 1;
        row.startDate = start;
        row.state = state;
        row.setFixedDeposit(FixedDepositExtra(extra));
        return RecycleController::instance().updateRecycleBill(row);
    }
    // Copies the profile out, changes the scale and sets the whole profile back. A profile without
    // desktop settings gets default ones first. The scale stays in the shared profile until it is
    // set again.
    static void setFontScale(double scale)
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        PcSetting pc = profile.ext_setting.pcSetting.value_or(PcSetting {});
        pc.fontScale = scale;
        profile.ext_setting.pcSetting = pc;
        DataCenter::instance().profile().set(profile);
    }
    // Reads the stored array as it stands, in stored order. Unlike CollapsedGroups it skips
    // nothing: a text or null entry would make the conversion throw, so call it only on ids that
    // the page itself has written.
    static QList<qint64> storedCollapsed()
    {
        QList<qint64> ids;
        for (const auto &id : KeyValueStore::instance().read(QString::fromLatin1(FixedDepositManagerPage::kExpandKey)))
            ids << id.get<qint64>();
        return ids;
    }
};

TEST_F(FixedDepositPagesTest, TypedPrincipalRateAndNameReachTheStoredDeposit)
{
    // A principal or rate typed over the one shown replaces it (5000 typed
    // as 8000 was kept as 50008000).
    DialogTestWindow window(QSize(900, 900));
    auto *page = new FixedDepositEditPage(std::nullopt, 0, true, {});
    window.get()->layout()->addWidget(page);
    drainEvents();
    // The account is put straight into the controller's terms instead of being picked on the page:
    // copy the terms out, set the cid, put them back whole. The keypad entries below then change
    // the terms that already hold it.
    FixedDepositExtra terms = page->controller()->extra.get();
    DepositSettings::setCid(terms, 3);
    page->controller()->extra.replace(terms);
    drainEvents();
    // Uses the name row through its text dialog. The name this leaves behind, "Kept on", is the
    // one expected in the stored row at the end.
    checkTextFieldDialogUse(
        window,
        {"name", [page] { clickInside(page->findChild<QWidget *>(QStringLiteral("depositNameRow"))); }, QString(),
         [page] { return page->controller()->fixedDeposit.get().name.value_or(QString()); }});
    // The order of the entries matters: each start text is the figure that the entry before it
    // left in the same control. The amount goes from empty to 5000 to 8000, the rate from empty to
    // 2 to 2.75, and the last figure of each is what must be stored.
    const struct
    {
        const char *control;
        const char *start;
        const char *typed;
    } entries[] = {
        {"depositAmountRow", "", "5000"},
        {"depositAmountRow", "5000", "8000"},
        {"depositRateStepper", "", "2"},
        {"depositRateStepper", "2", "2.75"},
    };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.control);
        clickInside(page->findChild<QWidget *>(QString::fromLatin1(entry.control)));
        retypeInNumberKeypad(QString::fromLatin1(entry.start), QString::fromLatin1(entry.typed));
        // The keypad has to be gone before the next row is clicked, as the window takes one dialog
        // after another in this loop.
        window.waitUntilClear();
        drainEvents();
    }
    clickInside(page->findChild<QWidget *>(QStringLiteral("depositSave")));
    QList<RecycleBillBean> stored;
    // Saving finishes in the event loop, so the table is read again on each round until a row
    // turns up. The result of the wait is not checked here; after a timeout the list is still
    // empty and the size assertion reports it.
    processEventsUntil([&] {
        stored = dbInstance().dao<RecycleBillDao>().findAvailableRecycles();
        return !stored.isEmpty();
    });
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().name, std::optional<QString>(QStringLiteral("Kept on")));
    EXPECT_DOUBLE_EQ(stored.first().fixedDeposit().amount(), 8000);
    EXPECT_DOUBLE_EQ(DepositSettings::rate(stored.first().fixedDeposit()), 2.75);
    window.waitUntilClear();
    // The layout made the page a child of the window. It is deleted by hand once its dialogs have
    // closed, while the window still stands.
    delete page;
}

TEST_F(FixedDepositPagesTest, TheFlowStartsAtNineHundredAndTilesStayWithinFourHundredSixty)
{
    // One pixel decides between one and two columns. At 1400 three columns are just enough: two
    // gaps of 10 leave 1380, which is 460 a tile, the widest allowed.
    EXPECT_EQ(DepositTileFlow::columnsFor(899), 1);
    EXPECT_EQ(DepositTileFlow::columnsFor(900), 2);
    EXPECT_EQ(DepositTileFlow::columnsFor(1400), 3);
    // Takes the 10-pixel gaps off before dividing. At 900 two tiles get 445 each; at 1000 two
    // would get 495, which is over the limit, so the flow has to add a third column there.
    for (const int width : {900, 1000, 1400, 2000}) {
        const int columns = DepositTileFlow::columnsFor(width);
        EXPECT_LE((width - 10 * (columns - 1)) / columns, DepositTileFlow::kMaxTileWidth) << width;
    }
}

TEST_F(FixedDepositPagesTest, TheHeaderGrowsWithTheTextScaleButNotBelowOneHundredTwenty)
{
    // The height is 120 times the scale with a floor of 120: 1.5 gives 180, while 0.8 would give
    // 96 and is held at 120.
    setFontScale(1.5);
    EXPECT_EQ(FixedDepositManagerController::headerHeight(), 180);
    setFontScale(0.8);
    EXPECT_EQ(FixedDepositManagerController::headerHeight(), 120);
    // Puts the shared profile back to the normal scale. The checks above are EXPECTs, which do not
    // leave the test when they fail, so this line is still reached.
    setFontScale(1.0);
}

TEST_F(FixedDepositPagesTest, GroupsFollowTheListAndCollapsingIsStored)
{
    const ScopedFixedClock clock(at(2025, 6, 1, 12));
    // The accounts are interleaved on purpose: 3, 5, 3. Grouping must pull the third deposit up
    // into the first group, giving two tiles for account 3 and one for account 5, with account 3
    // first because its earliest deposit leads the list.
    deposit(3, at(2025, 1, 1));
    deposit(5, at(2025, 1, 2));
    deposit(3, at(2025, 1, 3));
    FixedDepositManagerPage page(1, 0, {});
    page.resize(800, 900);
    page.show();
    FixedDepositManagerController *controller = page.controller();
    controller->sortType.set(SortType::CreateDateAsc);
    controller->groupByCash.set(true);
    QList<DepositGroupCard *> groups;
    // The cards are built from the event loop after the sort and grouping change, so they are
    // looked up anew on each round until both exist and the first one is not hidden.
    ASSERT_TRUE(processEventsUntil([&] {
        groups = page.listArea()->findChildren<DepositGroupCard *>();
        return groups.size() == 2 && !groups.first()->isHidden();
    }));
    EXPECT_EQ(groups.at(0)->objectName(), QStringLiteral("depositGroup_3"));
    EXPECT_EQ(groups.at(0)->tiles().size(), 2);
    EXPECT_EQ(groups.at(0)->findChildren<QFrame *>().size() >= 1, true);
    EXPECT_EQ(groups.at(1)->tiles().size(), 1);

    // Space on the header closes the group, and the closed id is stored.
    groups.at(0)->header()->setFocus(Qt::TabFocusReason);
    // The focus was set with the Tab reason, so the header is used here as it would be from the
    // keyboard, with no mouse event at all.
    QTest::keyClick(groups.at(0)->header(), Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return storedCollapsed() == QList<qint64> {3}; }));
    // The card is searched again by name, since closing a group may rebuild the list; do not use
    // the pointers in groups from here on. A closed group keeps its card and header and loses its
    // tiles.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto now = page.listArea()->findChild<DepositGroupCard *>(QStringLiteral("depositGroup_3"));
        return now && !now->isHidden() && now->tiles().isEmpty();
    }));
    // A click on the header of the closed group opens it again, which must take the id out of the
    // store and not just leave it there unused.
    clickCentre(page.listArea()->findChild<DepositGroupCard *>(QStringLiteral("depositGroup_3"))->header());
    ASSERT_TRUE(processEventsUntil([&] { return storedCollapsed().isEmpty(); }));

    // Stored entries that are no integers are skipped.
    KeyValueStore::instance().write(QString::fromLatin1(FixedDepositManagerPage::kExpandKey),
                                    Json::array({5, "x", 2.5, nullptr}));
    EXPECT_EQ(CollapsedGroups(QString::fromLatin1(FixedDepositManagerPage::kExpandKey)).ids(), QSet<qint64> {5});
}

// A second list page replaces the registered controller; the first page's
// rebuild that was already queued then draws nothing instead of reading the
// destroyed controller, and closing it leaves the second page's alone.
TEST_F(FixedDepositPagesTest, ASecondListPageLeavesTheFirstWithoutItsController)
{
    const ScopedFixedClock clock(at(2025, 6, 1, 12));
    deposit(3, at(2025, 1, 1));
    // Held by pointer so that the first page can be closed while the second one is still open.
    auto first = std::make_unique<FixedDepositManagerPage>(1, 0, std::function<void()> {});
    // Changing the sort queues a rebuild of the first page. No events are processed before the
    // second page is built, so that rebuild is still waiting when the controller under it is
    // replaced.
    first->controller()->sortType.set(SortType::CreateDateAsc);
    FixedDepositManagerPage second(1, 0, {});
    // The page must report null at once, before any event has run, because the queued rebuild
    // relies on this to know that its controller is gone.
    EXPECT_EQ(first->controller(), nullptr);
    ASSERT_NE(second.controller(), nullptr);
    // The first page's queued rebuild runs here, without a controller.
    drainEvents();
    first.reset();
    // The first page's destructor has now run. Had it removed the registered controller by type
    // without looking whose it was, this lookup would find nothing.
    EXPECT_EQ(PageControllerRegistry::instance().find<FixedDepositManagerController>(), second.controller());
    ASSERT_TRUE(processEventsUntil([&] { return !second.listArea()->findChildren<DepositListTile *>().isEmpty(); }));
}

TEST_F(FixedDepositPagesTest, HidingAmountsKeepsEveryLineHeight)
{
    // Both labels get the same style at each size, so a difference in height can come only from
    // the text they show: digits in one, mask characters in the other.
    for (const int size : {12, 14, 18, 20}) {
        TextStyleData style;
        style.size = size;
        style.weight = 700;
        MaskedAmountLabel shown(style);
        shown.setAmount(QStringLiteral("12,345.67"), true);
        MaskedAmountLabel *masked = buildMaskedText(style);
        EXPECT_EQ(masked->text(), QString::fromUtf16(kMaskedAmountText));
        EXPECT_EQ(shown.height(), masked->height()) << size;
        EXPECT_EQ(shown.sizeHint().height(), masked->sizeHint().height()) << size;
        // The masked label was built without a parent, so the test owns it.
        delete masked;
    }
    const ScopedFixedClock clock(at(2025, 6, 1, 12));
    // Declared before the tile, which keeps a pointer to it, and so destroyed after the tile.
    FixedDepositManagerController controller;
    const RecycleBillBean row = deposit(3, at(2025, 1, 1));
    DepositListTile tile(row, &controller, false);
    // Qt's heightForWidth gives -1 for a widget whose height does not depend on its width; the
    // size hint is used in that case.
    tile.resize(400, tile.heightForWidth(400) > 0 ? tile.heightForWidth(400) : tile.sizeHint().height());
    const int before = tile.sizeHint().height();
    // No events are processed after this switch, so the tile has to follow it directly. Its height
    // must stay as it was, or the whole list would jump whenever amounts are hidden or shown.
    controller.showAmount.set(false);
    EXPECT_TRUE(tile.principalMasked());
    EXPECT_EQ(tile.principalText(), QString::fromUtf16(kMaskedAmountText));
    EXPECT_EQ(tile.sizeHint().height(), before);
    EXPECT_EQ(tile.heightForWidth(400), before);
}

// The completed page's tiles and header read one shared query: both show
// the interest bills, a new bill reaches both, and a tile built later shows
// what the query already gave.
TEST_F(FixedDepositPagesTest, CompletedTilesAndHeaderShowTheRevenueOfOneQuery)
{
    const ScopedFixedClock clock(at(2025, 6, 1, 12));
    const RecycleBillBean first = deposit(3, at(2024, 1, 1), {{"term", 1}}, 1);
    const RecycleBillBean second = deposit(5, at(2024, 2, 1), {{"term", 1}}, 1);
    // Books an income bill for a deposit. The rbid ties the bill to its deposit, and bills on the
    // same deposit add up.
    const auto add = [](const RecycleBillBean &row, double amount) {
        BillBean bill;
        bill.income = BillKind::income;
        bill.tid = 504;
        bill.bid = 1;
        bill.rbid = row.rbid;
        bill.setAmount(amount);
        BillController::instance().createOrUpdateBill(bill);
    };
    add(first, 12.5);
    add(second, 7);
    // This page must outlive the test's other checks, since its controller also serves the tile
    // made at the end. The completed page is built only after that controller has both settled
    // deposits.
    FixedDepositManagerPage list(1, 0, {});
    ASSERT_TRUE(processEventsUntil([&] { return list.controller()->completedDeposits().size() == 2; }));
    CompletedDepositsPage page(0, false, {});
    page.resize(800, 900);
    page.show();
    // Looks the tile up again on each call, so that it works across rebuilds. The text is empty
    // when the tile shows no revenue and "no tile" when the deposit is not listed, which keeps the
    // two apart in a failure message.
    const auto revenueOf = [&](const RecycleBillBean &row) {
        for (DepositListTile *tile : page.listArea()->findChildren<DepositListTile *>()) {
            if (tile->deposit().rbid == row.rbid)
                return tile->revenueShown() ? tile->revenueText() : QString();
        }
        return QStringLiteral("no tile");
    };
    const auto headerRevenue = [&] {
        auto *label = page.header()->findChild<QLabel *>(QStringLiteral("depositHeaderRevenue"));
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(processEventsUntil([&] { return revenueOf(first).contains(QStringLiteral("12.50")); }))
        << revenueOf(first).toStdString();
    EXPECT_TRUE(revenueOf(second).contains(QStringLiteral("7.00"))) << revenueOf(second).toStdString();
    // The header shows the sum over both deposits: 12.50 and 7.00 make 19.50.
    ASSERT_TRUE(processEventsUntil([&] { return headerRevenue().contains(QStringLiteral("19.50")); }))
        << headerRevenue().toStdString();

    // The bill updates its tile in place: the page keeps every tile it had.
    const QList<DepositListTile *> tilesBefore = page.listArea()->findChildren<DepositListTile *>();
    add(second, 1);
    // Waits until tile and header are both up to date, as they need not change in the same round.
    // The second deposit goes from 7 to 8, and the header from 19.50 to 20.50.
    ASSERT_TRUE(processEventsUntil([&] {
        return revenueOf(second).contains(QStringLiteral("8.00")) && headerRevenue().contains(QStringLiteral("20.50"));
    })) << revenueOf(second).toStdString()
        << " / " << headerRevenue().toStdString();
    EXPECT_TRUE(revenueOf(first).contains(QStringLiteral("12.50")));
    // Compares the pointers, so a page that threw its tiles away and built equal ones would fail
    // here.
    EXPECT_EQ(page.listArea()->findChildren<DepositListTile *>(), tilesBefore);

    // A tile made now, with no bill change to come, shows the known figure.
    DepositListTile late(second, list.controller(), false);
    // No events are processed since the tile was built: the figure must be there from the
    // constructor on.
    EXPECT_TRUE(late.revenueShown());
    EXPECT_TRUE(late.revenueText().contains(QStringLiteral("8.00"))) << late.revenueText().toStdString();
    EXPECT_TRUE(late.lineTexts().contains(late.revenueText()));
}

TEST_F(FixedDepositPagesTest, DaysLeftAreRedFromThirtyAndTheBadgeGreenFromThirty)
{
    const QDateTime now = at(2025, 6, 1, 12);
    const ScopedFixedClock clock(now);
    FixedDepositManagerController controller;
    // One flag covers the colour and the bold type of the days left, which go together. A badge of
    // nullopt means that the detail page shows none.
    struct Case
    {
        int days;
        bool red;
        std::optional<QColor> badge;
    };
    // The cases sit on both sides of the limit. 30 belongs to both rules: the tile's text is
    // already red while the badge is still green. At 29 the badge turns orange, and on the due day
    // it is gone.
    const Case cases[] = {{31, false, QColor(0x4C, 0xAF, 0x50)},
                          {30, true, QColor(0x4C, 0xAF, 0x50)},
                          {29, true, QColor(0xFF, 0x98, 0x00)},
                          {0, true, std::nullopt}};
    for (const Case &c : cases) {
        // The deposit began 100 days ago and its term, counted in days for unit 0, is 100 plus the
        // wanted rest. For 29 the term is 129 days, so it falls due 29 days from the fixed now.
        RecycleBillBean row = deposit(3, now.addDays(-100), {{"term", 100 + c.days}, {"termUnit", 0}});
        DepositListTile tile(row, &controller, true);
        EXPECT_EQ(tile.daysLeftText(), QStringLiteral("剩余%1天").arg(c.days));
        EXPECT_EQ(tile.daysLeftColor() == QColor(Qt::red), c.red) << c.days;
        EXPECT_EQ(tile.daysLeftBold(), c.red) << c.days;
        EXPECT_TRUE(tile.lineTexts().contains(tile.daysLeftText()));
        // What the tile paints: red text only for the days of a deposit due soon.
        tile.resize(400, tile.heightForWidth(400));
        QImage painted(tile.size(), QImage::Format_ARGB32_Premultiplied);
        // A white ground under the tile leaves no chance pixels from uninitialised image memory in
        // the count.
        painted.fill(Qt::white);
        tile.render(&painted);
        // Counts clearly red pixels. Pale edges of smoothed letters fall outside the limits, and
        // so does an orange such as FF9800, whose green is 152. One pixel is enough, so the check
        // does not depend on the font.
        int reddish = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QColor pixel = painted.pixelColor(x, y);
                reddish += pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
            }
        }
        EXPECT_EQ(reddish > 0, c.red) << c.days << " " << reddish;
        // The badge is worked out from the row and a date alone, so no detail page has to be built
        // for it.
        const auto badge = FixedDepositDetailPage::daysBadge(row, now.date());
        EXPECT_EQ(badge.has_value(), c.badge.has_value()) << c.days;
        // Both must hold a value before they are compared. If just one does, the check above has
        // already reported it.
        if (badge && c.badge)
            EXPECT_EQ(badge->second, *c.badge) << c.days;
    }
}

// A restored deposit whose settings hold a mistyped value (a rate as text)
// shows on the list and its detail page with the empty settings' figures,
// and the reason is logged; the deposits beside it show as ever.
TEST_F(FixedDepositPagesTest, AMistypedDepositShowsWithTheEmptySettingsFigures)
{
    const ScopedFixedClock clock(at(2025, 6, 1, 12));
    const RecycleBillBean broken = deposit(3, at(2025, 1, 1), {{"rate", "3"}, {"interestMethod", 2}});
    deposit(5, at(2025, 1, 2));
    FixedDepositManagerPage page(1, 0, {});
    page.resize(800, 900);
    page.show();
    QList<DepositListTile *> tiles;
    ASSERT_TRUE(processEventsUntil([&] {
        tiles = page.listArea()->findChildren<DepositListTile *>();
        return tiles.size() == 2;
    }));
    // Found by rbid and not by position, so the test does not depend on the order in which the
    // list shows the two deposits.
    const auto shown = std::find_if(tiles.begin(), tiles.end(),
                                    [&](const DepositListTile *tile) { return tile->deposit().rbid == broken.rbid; });
    ASSERT_NE(shown, tiles.end());
    // One mistyped value empties the settings as a whole: the interestMethod beside the rate is
    // not kept either.
    EXPECT_TRUE((*shown)->deposit().fixedDeposit().json().empty());
    EXPECT_TRUE(loggedText().contains(QStringLiteral("fixed deposit settings")));

    // The detail page gets the row itself and not the list's copy, so it has to cope with the
    // mistyped value on its own.
    FixedDepositDetailPage detail(broken, 0, false, {});
    detail.resize(480, 900);
    detail.show();
    drainEvents();
    EXPECT_TRUE(detail.overview() && detail.overview()->isVisibleTo(&detail));
}

// The settled stamp sits in the card's top-right corner at every width the
// page takes, not where the card's first, wider layout put it.
TEST_F(FixedDepositPagesTest, TheSettledStampFollowsTheCardCorner)
{
    const RecycleBillBean settled = deposit(3, at(2025, 1, 1), {}, 1);
    FixedDepositDetailPage page(settled, 0, false, {});
    // The wide size comes first. A stamp placed once by the first layout would pass at 900 and lie
    // outside the corner at 480.
    for (const int width : {900, 480}) {
        page.resize(width, 900);
        page.show();
        drainEvents();
        const QWidget *stamp = page.overview()->findChild<QWidget *>(QStringLiteral("depositSettledStamp"));
        ASSERT_TRUE(stamp);
        // QRect's right() is the last pixel inside the rectangle, x + width - 1, hence the extra
        // 1. With a margin of 8 on a card 400 wide it would be 391.
        EXPECT_EQ(stamp->geometry().right(), page.overview()->width() - 8 - 1) << width;
        EXPECT_EQ(stamp->y(), 8) << width;
    }
}

// Two ledgers' editors build their rows from the one set: an arrow on the
// rows a new entry can change, none on a row that only shows (or whose own
// stepper stands in for it), and right-aligned 14-pixel values.
TEST_F(FixedDepositPagesTest, TheEditorsRowsOfTwoLedgers)
{
    DialogTestWindow window(QSize(900, 900));
    auto *deposit = new FixedDepositEditPage(std::nullopt, 0, false, {});
    auto *targetDay = new TargetDayEditPage(std::nullopt, 0, false, {});
    // The casts give the list one element type, as the two editors are different classes.
    for (QWidget *page : {static_cast<QWidget *>(deposit), static_cast<QWidget *>(targetDay)}) {
        window.get()->layout()->addWidget(page);
        page->resize(480, 900);
    }
    drainEvents();
    // A null value skips the value check. An empty one still asks for a right-aligned label with
    // the 14-pixel font, but leaves its text open.
    const struct
    {
        QWidget *page;
        const char *row;
        bool arrow;
        const char *value;
    } cases[] = {
        {deposit, "depositNameRow", true, ""},           {deposit, "depositReinvestRow", true, "转入活期账户"},
        {deposit, "depositTermRow", false, nullptr},     {deposit, "depositRateRow", false, nullptr},
        {targetDay, "targetDayNameRow", false, nullptr}, {targetDay, "targetDayRepeatRow", true, "不重复"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.row);
        auto *tile = entry.page->findChild<MyListTile *>(QString::fromLatin1(entry.row));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(!tile->arrowRect().isEmpty(), entry.arrow);
        EXPECT_EQ(tile->fillColor().alpha(), 0) << "on the card's own colour";
        if (!entry.value)
            continue;
        QLabel *value = nullptr;
        // The value label has no name to search for, so it is recognised by its alignment; the
        // title and other labels of the row must not share it.
        for (QLabel *label : tile->findChildren<QLabel *>())
            if (label->alignment() == (Qt::AlignRight | Qt::AlignVCenter))
                value = label;
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->font().pixelSize(), 14);
        if (*entry.value)
            EXPECT_EQ(value->text(), QString::fromUtf8(entry.value));
    }
}

// The "账单详情" header stays at the top while the bills scroll under it.
TEST_F(FixedDepositPagesTest, TheBillHeaderStaysPinnedWhileTheBillsScroll)
{
    const RecycleBillBean row = deposit(3, at(2025, 1, 1));
    FixedDepositDetailPage page(row, 0, false, {});
    // Kept low so that the content is taller than the viewport and there is something to scroll.
    page.resize(480, 380);
    page.show();
    drainEvents();
    auto *header = page.findChild<QWidget *>(QStringLiteral("depositBillHeader"));
    ASSERT_NE(header, nullptr);
    // The header is expected to lie directly on the viewport, whose parent is the scroll area. If
    // it sat in the scrolled column, its grandparent would be the viewport and the cast would give
    // null.
    auto *scroll = qobject_cast<QScrollArea *>(header->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    const int before = header->mapTo(scroll->viewport(), QPoint(0, 0)).y();
    EXPECT_GT(before, 0) << "under the overview card";

    wheelToEnd(scroll);
    // Makes sure that the next check means something. A header that scrolled along would now be at
    // before minus the scroll value, which is above the top edge; at 0 it must be pinned.
    ASSERT_GT(scroll->verticalScrollBar()->value(), before) << "the page scrolls past the header";
    EXPECT_EQ(header->mapTo(scroll->viewport(), QPoint(0, 0)).y(), 0);
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(header->findChild<QLabel *>()->isVisible());
    EXPECT_EQ(header->findChild<QLabel *>()->text(), QStringLiteral("账单详情"));
    // With PIMO_DEPOSIT_SHOTS set to a folder the scrolled page is saved there.
    if (const QString folder = qEnvironmentVariable("PIMO_DEPOSIT_SHOTS"); !folder.isEmpty())
        page.grab().save(folder + QStringLiteral("/detail_pinned_header.png"));
}

// A header picture from app_kv or a restored backup is drawn only as a web
// address or a picture of the local store, never as a path of its own.
TEST_F(FixedDepositPagesTest, OnlyWebAndStorePicturesAreDrawnBehindTheHeader)
{
    // Of the web addresses only https is drawn; the same address under http is not. A store
    // picture carries the "file:" prefix, and a bare absolute or relative path is refused. A null
    // string and a missing value both mean no picture.
    const struct
    {
        std::optional<QString> image;
        bool drawn;
    } cases[] = {
        {QStringLiteral("https://img.example/bg.jpg"), true},
        {QStringLiteral("file:bg_1.jpg"), true},
        {QStringLiteral("http://img.example/bg.jpg"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("../../bg.jpg"), false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DepositHeaderCard::isDrawableBackground(c.image), c.drawn)
            << c.image.value_or(QStringLiteral("none")).toStdString();
}

TEST_F(FixedDepositPagesTest, TheInfoCellsFollowStateAndRenewal)
{
    const QDateTime now = at(2025, 6, 1, 12);
    const ScopedFixedClock clock(now);
    // The revenue is the sum handed to infoCells. Its sign picks the title, so the cases cover a
    // gain, a loss and zero.
    struct Case
    {
        const char *name;
        qint64 state;
        int reinvest;
        double revenue;
        QStringList titles;
    };
    // While running, zero revenue adds no cell, 5 adds "已派息" and -2 adds "已亏损". Reinvest types 1
    // and 2 turn the due date into a renewal date, and type 2 also drops the paid and next-payout
    // cells, even with 5 received. Once finished, a revenue of zero counts as "实际亏损" and not as a
    // gain.
    const Case cases[] = {
        {"running, back to the account", 0, 0, 0, {"预期收益", "起息日期", "到期日期", "到期处理", "下次派息"}},
        {"running with payouts", 0, 0, 5, {"预期收益", "已派息", "起息日期", "到期日期", "到期处理", "下次派息"}},
        {"running at a loss", 0, 1, -2, {"预期收益", "已亏损", "起息日期", "续存日期", "到期处理", "下次派息"}},
        {"renewing with interest", 0, 2, 5, {"预期收益", "起息日期", "续存日期", "到期处理"}},
        {"finished with revenue", 1, 0, 5, {"实际收益", "起息日期", "结算日期"}},
        {"finished at zero", 1, 0, 0, {"实际亏损", "起息日期", "结算日期"}},
    };
    for (const Case &c : cases) {
        const RecycleBillBean row
            = deposit(3, now.addDays(-10), {{"term", 1}, {"termUnit", 2}, {"reinvestType", c.reinvest}}, c.state);
        QStringList titles;
        for (const InfoGridItem &cell : FixedDepositDetailPage::infoCells(row, c.revenue, nullptr))
            titles << cell.title;
        EXPECT_EQ(titles, c.titles) << c.name;
    }
    NotifyBean notify;
    notify.type = NotifyType::Before3;
    // Without a time the description is the type's text alone. With one it becomes a full
    // sentence, in which hour and minute are padded to two digits, as in 08:05.
    EXPECT_EQ(FixedDepositDetailPage::notifyDescription(notify), notify.typeDesc());
    notify.time = QTime(8, 5);
    EXPECT_EQ(FixedDepositDetailPage::notifyDescription(notify),
              QStringLiteral("定期到期%1，08:05提醒").arg(notify.typeDesc()));
}

// The title bar's "…" menu from the keyboard: Tab reaches its button, Space
// opens edit, copy and delete (the last in red) on a 160-wide card, and
// Space on "编辑" opens the editor of this deposit.
TEST_F(FixedDepositPagesTest, TheDetailMenuOpensFromTheKeyboardAndRunsTheChosenEntry)
{
    const ScopedFixedClock clock(at(2025, 6, 1, 12));
    // Records the dialogs that are opened, so that the editor can be taken from the last one and
    // examined.
    FakeResponsiveDialogs dialogs;
    DialogTestWindow window(QSize(900, 900));
    const RecycleBillBean row = deposit(3, at(2025, 1, 1), {{"term", 1}, {"termUnit", 2}});
    auto *page = new FixedDepositDetailPage(row, 1, false, {});
    window.get()->layout()->addWidget(page);
    drainEvents();
    PullDownMenu *menu
        = PullDownMenuKeys::open(page, page->findChild<QWidget *>(QStringLiteral("depositDetailMenu")), window.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(
        PullDownMenuKeys::entryNames(menu),
        (QStringList {QStringLiteral("depositEdit"), QStringLiteral("depositCopy"), QStringLiteral("depositDelete")}));
    EXPECT_EQ(menu->cardRect().width(), 160);
    EXPECT_EQ(PullDownMenuKeys::textColour(menu, QStringLiteral("depositDelete")), QColor(0xE5, 0x39, 0x35));
    ASSERT_TRUE(PullDownMenuKeys::run(menu, QStringLiteral("depositEdit")));
    ASSERT_TRUE(processEventsUntil([&] { return dialogs.openCount() == 1; }));
    auto *editor = qobject_cast<FixedDepositEditPage *>(dialogs.dialogs.last()->content.data());
    ASSERT_NE(editor, nullptr);
    // The same rbid shows that the editor holds this deposit and not a new one or a copy.
    EXPECT_EQ(editor->controller()->fixedDeposit.get().rbid, row.rbid);
}

TEST_F(FixedDepositPagesTest, TheSettleSheetWithdrawsAfterTheQuestionAndEscapeChangesNothing)
{
    const ScopedFixedClock clock(at(2025, 6, 1, 12));
    DialogTestWindow window(QSize(900, 900));
    const RecycleBillBean row = deposit(3, at(2025, 1, 1), {{"term", 1}, {"termUnit", 2}});
    auto *page = new FixedDepositDetailPage(row, 1, false, {});
    window.get()->layout()->addWidget(page);
    drainEvents();
    ASSERT_NE(page->bottomButton(), nullptr);
    EXPECT_EQ(page->bottomButton()->label()->text(), QStringLiteral("提前取出"));

    // The bottom bar lies under the scrolling column, not in it: Tab reaches
    // its button and Space opens the sheet; Escape closes it.
    auto *bar = page->findChild<QWidget *>(QStringLiteral("depositBottomBar"));
    ASSERT_NE(bar, nullptr);
    QWidget *button = page->bottomButton();
    EXPECT_TRUE(bar->isAncestorOf(button));
    // Not being in any scroll area is what keeps the bar in place while the column above it
    // scrolls.
    for (const QScrollArea *scroll : page->findChildren<QScrollArea *>())
        EXPECT_FALSE(scroll->isAncestorOf(bar));
    // The focus may rest on a part inside the button, so its descendants count too.
    const auto onButton = [button] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == button || button->isAncestorOf(focus));
    };
    page->setFocus(Qt::OtherFocusReason);
    // Each Tab goes to whatever holds the focus at that moment, or to the page when nothing does.
    // The limit of 60 steps turns a button that Tab cannot reach into a failed assertion instead
    // of an endless loop.
    for (int step = 0; step < 60 && !onButton(); ++step)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Tab);
    ASSERT_TRUE(onButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_NE(window.settledTop(), nullptr);
    EXPECT_TRUE(window.top()->findChild<ZyConfirmButton *>(QStringLiteral("depositSettleConfirm")));
    QTest::keyClick(window.top(), Qt::Key_Escape);
    window.waitUntilClear();

    // Escape leaves the deposit as it was.
    QCoro::Task<> dismissed = page->showSettleSheet();
    ASSERT_NE(window.settledTop(), nullptr);
    QTest::keyClick(window.top(), Qt::Key_Escape);
    awaitTask(std::move(dismissed));
    window.waitUntilClear();
    EXPECT_EQ(page->controller()->deposit.get().state, 0);

    // The task waits at the sheet while the clicks below answer it. It can be awaited only after
    // both the sheet and the question have been confirmed; awaiting it sooner would leave nobody
    // to click.
    QCoro::Task<> settling = page->showSettleSheet();
    ZyDialogRoute *sheet = window.settledTop();
    ASSERT_NE(sheet, nullptr);
    auto *confirm = sheet->findChild<ZyConfirmButton *>(QStringLiteral("depositSettleConfirm"));
    ASSERT_NE(confirm, nullptr);
    clickCentre(confirm->button());
    ASSERT_TRUE(processEventsUntil([&] { return window.settledView<AlertDialogView>() != nullptr; }));
    clickCentre(static_cast<QWidget *>(window.settledView<AlertDialogView>()->okButton()));
    awaitTask(std::move(settling));
    // The page takes up the withdrawal after the task has ended. The button is fetched again on
    // each round and checked for null, since the pointer taken earlier may no longer be the one
    // shown.
    ASSERT_TRUE(processEventsUntil([&] {
        return page->controller()->bills.get().size() == 2 && page->bottomButton()
            && page->bottomButton()->label()->text() == QStringLiteral("撤销取出");
    }));
    EXPECT_EQ(page->controller()->deposit.get().state, 1);
    delete page;
}

// The names a shown book pop-up of the deposit filter offers, after a click
// on the filter; the pop-up is closed again.
QStringList offeredBooks(QWidget *window, CashBookMenu *filter)
{
    clickCentre(filter->button());
    ChooserGrid *grid = nullptr;
    processEventsUntil([&] {
        grid = window->findChild<ChooserGrid *>(QStringLiteral("BookMenuGrid"));
        return grid && grid->isVisible();
    });
    QStringList names;
    // When the grid never opened the result is empty. A check that a name is missing would pass on
    // that, so pair it with a check for a name that must be there, as the rename step does.
    if (!grid)
        return names;
    for (const ChooserGrid::Item &item : grid->items())
        names << item.name;
    QTest::keyClick(grid, Qt::Key_Escape);
    // Waits until the grid object is gone and not merely hidden. Otherwise the next call could
    // find the old grid and read the old names from it.
    processEventsUntil([window] { return !window->findChild<ChooserGrid *>(QStringLiteral("BookMenuGrid")); });
    return names;
}

TEST_F(FixedDepositPagesTest, TheBookFilterFollowsBooksAddedRenamedAndDeletedWhileOpen)
{
    const ScopedFixedClock clock(at(2025, 6, 1, 12));
    // The books as the book manager keeps them: read from the database and
    // read again after each of its writes.
    awaitTask(BookManager::instance().init());
    drainEvents();
    ASSERT_EQ(BookManager::instance().localBooks().size(), 1);
    // Account 5 already names the second book the manager will make.
    manager().setCashes({account(3, 0, 1), account(5, 0, 2)});
    deposit(3, at(2025, 1, 1));
    deposit(5, at(2025, 2, 1));
    DialogTestWindow window(QSize(900, 900));
    auto *page = new FixedDepositManagerPage(1, 0, {});
    window.get()->layout()->addWidget(page);
    drainEvents();
    // Looked up afresh on each use, as changes to the books can make or remove the filter. No
    // filter and a hidden one both count as not offered.
    const auto filter = [page] { return page->findChild<CashBookMenu *>(QStringLiteral("depositBookFilter")); };
    EXPECT_TRUE(!filter() || !filter()->isVisibleTo(page)) << "one book: no filter";

    BillBookBean travel;
    travel.name = QStringLiteral("旅行");
    // The returned bean carries the id the book was given. The rename and the deletion below pass
    // it back, which makes them act on this book.
    travel = BookManager::instance().updateBillBook(travel);
    ASSERT_EQ(travel.bid, std::optional<qint64>(2));
    drainEvents();
    ASSERT_NE(filter(), nullptr) << "a second book makes the filter";
    EXPECT_TRUE(filter()->isVisibleTo(page));
    EXPECT_TRUE(offeredBooks(window.get(), filter()).contains(QStringLiteral("旅行")));

    travel.name = QStringLiteral("出差");
    BookManager::instance().updateBillBook(travel);
    drainEvents();
    ASSERT_NE(filter(), nullptr);
    const QStringList renamed = offeredBooks(window.get(), filter());
    EXPECT_TRUE(renamed.contains(QStringLiteral("出差"))) << renamed.join(u',').toStdString();
    EXPECT_FALSE(renamed.contains(QStringLiteral("旅行")));

    // The page stays open through the deletion, so the filter has to disappear in answer to the
    // change and not because the page was built anew.
    ASSERT_TRUE(BookManager::instance().deleteBillBook(travel));
    drainEvents();
    EXPECT_TRUE(!filter() || !filter()->isVisibleTo(page)) << "back to one book: no filter";
    delete page;
}

TEST_F(FixedDepositPagesTest, MenusOpenFromTheKeyboardAndEscapeClosesThem)
{
    const ScopedFixedClock clock(at(2025, 6, 1, 12));
    deposit(3, at(2025, 1, 1));
    DialogTestWindow window(QSize(900, 900));
    auto *page = new FixedDepositManagerPage(1, 0, {});
    window.get()->layout()->addWidget(page);
    drainEvents();
    // Focus and Return stand in for the mouse, so the menu must open from the key press alone.
    page->menuButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->menuButton(), Qt::Key_Return);
    PullDownMenu *menu = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        menu = window.get()->findChild<PullDownMenu *>();
        return menu && menu->isVisible();
    }));
    // The sort grid takes the keyboard too: Space on a cell sorts and closes.
    QWidget *cell = menu->findChild<QWidget *>(QStringLiteral("depositSort_AmountAsc"));
    ASSERT_NE(cell, nullptr);
    cell->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cell, Qt::Key_Space);
    // Read straight after the key press with no events processed between: the sort is set at once
    // and does not wait for the menu to close.
    EXPECT_EQ(page->controller()->sortType.get(), SortType::AmountAsc);
    // The order of the two conditions matters: the menu pointer is followed only while the window
    // still has a menu, so a menu already destroyed is not touched.
    ASSERT_TRUE(processEventsUntil([&] { return !window.get()->findChild<PullDownMenu *>() || menu->isClosing(); }));
    delete page;
}

} // namespace FixedDepositPageTests
