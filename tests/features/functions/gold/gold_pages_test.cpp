// The gold pages on a fresh database: the list's header and cards, its
// empty state and archived link, the archived page, and the editor's
// figures by mode and its save order; a badge's tint as faint as it is set.
#include "features/functions/gold/gold_edit_page.h"
#include "features/functions/gold/gold_manager_controller.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/gold/gold_sheets.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/gold_holdings.h"
#include "core/managers/kv_manager.h"
#include "features/functions/gold/gold_card_list.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/local_times.h"
#include "support/gold_pages_setup.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/text_field_dialog_use.h"
#include "support/typed_number_entry.h"
#include "support/widget_actions.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_cupertino_button.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <QPointer>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QBoxLayout>
#include <QTest>

namespace GoldPagesTests {

// Builds an unsaved holding whose unit price follows from its figures: 4000 paid for 10 g gives
// 400 a gram. A quantity of 0 gives a unit price of 0 in place of a division by zero. The id is
// left unset, so a test that needs it takes it from insert().
AssetBean holding(const QString &name, double quantity, double cost, std::optional<QDateTime> date = std::nullopt)
{
    AssetBean gold;
    // The tests read rows back with availableAssetsOf(1), so a holding of another type would be
    // missing from what they look up.
    gold.type = 1;
    gold.name = name;
    gold.quantity = quantity;
    gold.totalCost = cost;
    gold.unitPrice = quantity > 0 ? cost / quantity : 0;
    gold.date = date;
    return gold;
}

// Gives each test its own started pages and toast recorder. No test sets the starting gold price:
// the expected figures rest on 450 a gram, as in 10 × 450 − 4000 = 500, so a change to that
// starting price changes most of the sums below.
class GoldPagesTest : public FreshDatabaseTest
{
protected:
    // The base class goes first, so that the gold pages are started on a database that is already
    // there.
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        startGoldPages(toasts);
    }
    // Undoes the setup in reverse: the registered controllers go and the toast presenter is unset
    // while the database and the recorder still exist, and the base class comes last.
    void TearDown() override
    {
        PageControllerRegistry::instance().clear();
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Returns the new row's id. The holding passed in is const and keeps its unset id, so a caller
    // that goes on to edit the same object must assign the id itself.
    static qint64 insert(const AssetBean &gold) { return dbInstance().dao<AssetBeanDao>().insertFn(gold); }

    // What assistive tools read as the name of a row of the list.
    static QString accessibleRowName(GoldCardList *list, int row)
    {
        // A list without an interface or without that row gives an empty name, so a missing row
        // fails the caller's comparison and does not crash the test.
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(list);
        QAccessibleInterface *child = shown ? shown->child(row) : nullptr;
        return child ? child->text(QAccessible::Name) : QString();
    }

    // The list page in `window` with three holdings a, b and c, laid out
    // as a person sees it; null when it does not show them.
    GoldManagerPage *threeCardPage(DialogTestWindow &window)
    {
        // All three share one purchase date, so the date alone does not settle their order. Tests
        // using this page should ask the list which name stands at a row and not assume a, b, c.
        for (const char *name : {"a", "b", "c"})
            insert(holding(QString::fromLatin1(name), 10, 4000, at(2024, 5, 1)));
        // Adding the page to the window's layout makes the window its parent. The tests still
        // delete it themselves, before the window goes out of scope.
        auto *page = new GoldManagerPage;
        // The page takes the window's height below the field, as in a
        // window of its own, not what its scrolling body hints.
        static_cast<QBoxLayout *>(window.get()->layout())->addWidget(page, 1);
        window.get()->resize(440, 860);
        GoldCardList *list = page->list();
        // The rows arrive through the event loop, so both the count and the visibility are waited
        // for. The caller must check the result with an ASSERT before using it.
        if (!processEventsUntil([&] { return list->count() == 3 && list->isVisible(); }))
            return nullptr;
        // Lets pending layout work finish, so that the row rectangles the tests click on are the
        // final ones.
        drainEvents();
        return page;
    }

    // Collects labels at any depth, hidden ones included, so a text being absent from the result
    // means that no label holds it, not merely that none shows it. Text painted by the card list
    // or set on a button is not in it.
    static QStringList allTexts(const QWidget *widget)
    {
        QStringList texts;
        for (const QLabel *label : widget->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    // Tests read the messages from here to see which refusal or confirmation was shown.
    RecordingToasts toasts;
};

// The style sheet reads rgba()'s last value of 0 or 1 as a fraction, so the
// tint must reach it in a form that keeps an alpha of 1 nearly clear.
TEST(GoldTextsTest, ABadgeFillIsAsFaintAsItsAlpha)
{
    // Pure red over white leaves red at 255 whatever the alpha, while green falls as the fill gets
    // stronger: 255 × (1 − alpha) is 254 at 1/255, about 127 at 0.5, and 0 at 1. The bounds leave
    // room for rounding. If 1/255 were taken as full opacity, green would be 0 and the first case
    // would fail.
    struct Case
    {
        double fillAlpha;
        int minGreen, maxGreen;
    } cases[] = {{1.0 / 255, 250, 255}, {0.5, 30, 200}, {1.0, 0, 5}};
    for (const Case &c : cases) {
        std::unique_ptr<QLabel> badge(PageKit::badge(QStringLiteral("x"), QColor(255, 0, 0), c.fillAlpha));
        badge->resize(40, 20);
        QImage shot(badge->size(), QImage::Format_ARGB32);
        // The badge is rendered over known white, as the green value only tells the alpha when the
        // background is fixed.
        shot.fill(Qt::white);
        badge->render(&shot);
        // Samples near the left edge at half the height of 20, away from the corners.
        const QColor inside = shot.pixelColor(3, 10);
        EXPECT_EQ(inside.red(), 255) << c.fillAlpha;
        EXPECT_GE(inside.green(), c.minGreen) << c.fillAlpha;
        EXPECT_LE(inside.green(), c.maxGreen) << c.fillAlpha;
    }
}

TEST_F(GoldPagesTest, ListShowsTotalsCardsAndFollowsTheRows)
{
    // The page is built before any row exists, so everything below also checks that it follows
    // later inserts by itself.
    GoldManagerPage page;
    ASSERT_TRUE(processEventsUntil([&] { return page.emptyCard() != nullptr; }));
    EXPECT_EQ(page.list()->count(), 0);
    EXPECT_TRUE(page.list()->isHidden());
    EXPECT_EQ(page.archiveLink(), nullptr);
    EXPECT_TRUE(allTexts(&page).contains(QStringLiteral("预估价值")));

    // The id is kept for the archive step, which compares it with the first row read back and so
    // picks this holding whichever of the two comes first.
    const qint64 first = insert(holding(QStringLiteral("手镯"), 10, 4000, at(2024, 5, 1)));
    // A holding in mode 2 that cost nothing. It is dated a month after the other, which puts it in
    // row 0.
    AssetBean received = holding(QStringLiteral("金条"), 5, 0, at(2024, 6, 1));
    GoldExtra extra;
    extra.setMode(2);
    received.setExtraInfo(extra);
    insert(received);
    ASSERT_TRUE(processEventsUntil([&] { return page.list()->count() == 2; }));
    // Newest purchase first; the gift shows its giver as "--".
    EXPECT_EQ(accessibleRowName(page.list(), 0), QStringLiteral("金条"));
    EXPECT_EQ(accessibleRowName(page.list(), 1), QStringLiteral("手镯"));
    EXPECT_EQ(page.emptyCard(), nullptr);
    const QStringList giftLines = page.list()->lineTextsAt(0);
    EXPECT_TRUE(giftLines.contains(QStringLiteral("赠送人 --"))) << giftLines.join(u'|').toStdString();
    const QStringList lines = page.list()->lineTextsAt(1);
    EXPECT_TRUE(lines.contains(QStringLiteral("10克"))) << lines.join(u'|').toStdString();
    // 10 g at 450 is 4500, less the 4000 paid is 500, and 500 / 4000 is 12.5%.
    EXPECT_TRUE(lines.contains(QStringLiteral("收益 +¥500.00, 12.5%"))) << lines.join(u'|').toStdString();

    // 15 g held at 450, 4000 paid: 6750 estimated.
    const GoldHoldings::Totals totals = page.controller()->totals();
    EXPECT_DOUBLE_EQ(totals.estimatedValue, 6750);
    // 6750 − 4000. The gift cost 0, so its whole 5 × 450 = 2250 counts as profit next to the 500
    // of the other holding.
    EXPECT_DOUBLE_EQ(totals.estimatedProfit, 2750);

    // Archived: out of the list and the totals, the link appears.
    page.controller()->onArchiveTap(dbInstance().dao<AssetBeanDao>().availableAssetsOf(1).value(
        dbInstance().dao<AssetBeanDao>().availableAssetsOf(1).first().aid == first ? 0 : 1));
    ASSERT_TRUE(processEventsUntil([&] { return page.list()->count() == 1 && page.archiveLink(); }));
    // Only the gift is left, and it cost 0. The 4000 of the archived holding must be gone from the
    // sum.
    EXPECT_DOUBLE_EQ(page.controller()->totals().totalPurchaseCost, 0);

    // This page has its row right after construction, without a wait. It stays open beside the
    // list page, so the unarchive below shows that both pages follow one change.
    ArchivedGoldPage archived(false, {});
    ASSERT_EQ(archived.list()->count(), 1);
    EXPECT_EQ(accessibleRowName(archived.list(), 0), QStringLiteral("手镯"));
    // The archived holding is taken from the list page's own controller; the archived page learns
    // of it only through the change that follows.
    page.controller()->onUnarchiveTap(page.controller()->archivedGolds.get().first());
    ASSERT_TRUE(processEventsUntil([&] { return archived.emptyCard() != nullptr; }));
    ASSERT_TRUE(processEventsUntil([&] { return page.list()->count() == 2 && !page.archiveLink(); }));
}

TEST_F(GoldPagesTest, WithNoPriceKnownValueAndProfitAreDashesNeverALossOfAll)
{
    // The price is cleared before the page is built, so the first layout already has none to work
    // with.
    CashManager::instance().goldPrice().set(0);
    GoldManagerPage page;
    insert(holding(QStringLiteral("手镯"), 10, 4000, at(2024, 5, 1)));
    ASSERT_TRUE(processEventsUntil([&] { return page.list()->count() == 1; }));
    const QStringList lines = page.list()->lineTextsAt(0);
    EXPECT_TRUE(lines.contains(QStringLiteral("收益 --"))) << lines.join(u'|').toStdString();
    const QStringList shown = allTexts(&page);
    // Counting an unknown price as 0 would give 10 × 0 − 4000 = −4000, a loss of 100%, and a value
    // of ¥0.00. Neither may appear in the page's labels.
    EXPECT_FALSE(shown.join(u'|').contains(QStringLiteral("100%"))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("¥0.00"))) << shown.join(u'|').toStdString();
    const auto *badge = page.findChild<QPushButton *>(QStringLiteral("goldPriceBadge"));
    ASSERT_NE(badge, nullptr);
    // Only the start of the badge's text is compared; whatever follows the price is left open
    // here.
    EXPECT_TRUE(badge->text().startsWith(QStringLiteral("当前金价 -- / 克"))) << badge->text().toStdString();
    // A price arriving fills them in.
    CashManager::instance().goldPrice().set(450);
    ASSERT_TRUE(processEventsUntil(
        [&] { return page.list()->lineTextsAt(0).contains(QStringLiteral("收益 +¥500.00, 12.5%")); }));
}

TEST_F(GoldPagesTest, AChangedHoldingRebuildsOnlyItsRowAndANewPriceEveryRow)
{
    const qint64 bangleId = insert(holding(QStringLiteral("手镯"), 10, 4000, at(2024, 5, 1)));
    const qint64 barId = insert(holding(QStringLiteral("金条"), 5, 2000, at(2024, 6, 1)));
    GoldManagerPage page;
    GoldCardList *list = page.list();
    // Looks the row up by id on each call, so the texts belong to the right holding even if the
    // rows change places. Reading a row's texts also lays that row out, which the laidOutRows()
    // checks below depend on.
    const auto textsOf = [&](qint64 id) { return list->lineTextsAt(list->rowOf(id)); };
    ASSERT_TRUE(processEventsUntil([&] { return list->count() == 2; }));
    // Both cards laid out, as painting them would.
    EXPECT_TRUE(textsOf(bangleId).contains(QStringLiteral("手镯")));
    EXPECT_TRUE(textsOf(barId).contains(QStringLiteral("金条")));
    // Both rows must be laid out at this point, or the later drop to 1 would not show that just
    // one layout was thrown away.
    ASSERT_EQ(list->laidOutRows(), 2);

    // The holding is found by its id because the order in which the rows are read back is not
    // assumed. Changing a row read from the database keeps its other fields as stored when it is
    // written back.
    AssetBean renamed = dbInstance().dao<AssetBeanDao>().availableAssetsOf(1).value(0);
    if (renamed.aid != bangleId)
        renamed = dbInstance().dao<AssetBeanDao>().availableAssetsOf(1).value(1);
    renamed.name = QStringLiteral("旧手镯");
    dbInstance().dao<AssetBeanDao>().updateFn(renamed);
    // The count falls from 2 to 1: the changed row lost its layout and the other kept its own. The
    // condition must not read the row's texts, since that would lay it out again and bring the
    // count back to 2.
    ASSERT_TRUE(processEventsUntil([&] { return list->laidOutRows() == 1; }))
        << "only the changed holding's card is laid out again";
    EXPECT_EQ(list->holdingAt(list->rowOf(barId)).name, QStringLiteral("金条"));
    EXPECT_TRUE(textsOf(bangleId).contains(QStringLiteral("旧手镯"))) << textsOf(bangleId).join(u'|').toStdString();
    EXPECT_EQ(accessibleRowName(list, list->rowOf(bangleId)), QStringLiteral("旧手镯"));

    // 10 g at 460 against 4000 paid; 5 g at 460 against 2000.
    CashManager::instance().goldPrice().set(460);
    // Reading the bangle's texts above laid it out again, so both rows start with a layout here
    // and both must lose it. As before, the wait looks at the count alone and the texts are read
    // only afterwards.
    ASSERT_TRUE(processEventsUntil([&] { return list->laidOutRows() == 0; })) << "a new price lays out every card";
    EXPECT_TRUE(textsOf(bangleId).contains(QStringLiteral("收益 +¥600.00, 15%")))
        << textsOf(bangleId).join(u'|').toStdString();
    EXPECT_TRUE(textsOf(barId).contains(QStringLiteral("收益 +¥300.00, 15%")))
        << textsOf(barId).join(u'|').toStdString();
    EXPECT_EQ(list->count(), 2);
}

TEST_F(GoldPagesTest, ASaleShowsAtOnceAndOnlyCardsInViewAreLaidOut)
{
    for (int index = 0; index < 30; ++index)
        insert(holding(QStringLiteral("金条%1").arg(index), 10, 4000, at(2024, 1, 1).addDays(index)));
    GoldManagerPage page;
    page.resize(440, 860);
    // The page goes through showing and layout without a window appearing on the screen.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    GoldCardList *list = page.list();
    ASSERT_TRUE(processEventsUntil([&] { return list->count() == 30; }));
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    // Painting is what lays out the cards in view. The count is taken right after it and before
    // any lineTextsAt() call, which would lay out a row whether it is in view or not.
    page.render(&frame);
    const int laidOut = list->laidOutRows();
    EXPECT_GT(laidOut, 0);
    EXPECT_LT(laidOut, 30) << "cards out of view wait until they show";

    // Newest first: the first row is 金条29.
    const AssetBean first = list->holdingAt(0);
    ASSERT_EQ(first.name, QStringLiteral("金条29"));
    // Sells 4 of the 10 g for 2000, which leaves 6 g held.
    GoldTransaction sale;
    sale.id = QStringLiteral("sale01");
    sale.type = 1;
    sale.quantity = 4;
    sale.amount = 2000;
    page.controller()->updateTransaction(first, sale);
    // The controller has the written holding at once, before the list is read again.
    const auto stored = [&] {
        // Reads the controller's own list and not the database. If the holding is missing, an
        // empty one comes back and the consumed weight reads as 0, not 4.
        for (const AssetBean &gold : page.controller()->golds.get())
            if (gold.aid == first.aid)
                return gold;
        return AssetBean();
    };
    EXPECT_DOUBLE_EQ(stored().consumed.value_or(0), 4);
    // 30 × 10 g bought, 4 g sold.
    EXPECT_DOUBLE_EQ(page.controller()->totals().totalQuantity, 296);
    // The total above is checked without a wait, but the card is painted from the list's own rows,
    // which catch up through the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return list->lineTextsAt(0).contains(QStringLiteral("6克")); }))
        << list->lineTextsAt(0).join(u'|').toStdString();
    // 6 g at 450 plus the 2000 of the sale against 4000 paid.
    EXPECT_TRUE(list->lineTextsAt(0).contains(QStringLiteral("收益 +¥700.00, 17.5%")))
        << list->lineTextsAt(0).join(u'|').toStdString();
    // What the list shows is what was written.
    const AssetBean patched = stored();
    for (const AssetBean &row : dbInstance().dao<AssetBeanDao>().availableAssetsOf(1))
        if (row.aid == first.aid) {
            // The controller's copy was changed ahead of the list being read again, so both fields
            // are compared with the stored row to show that the two have not drifted apart.
            EXPECT_EQ(row.extra, patched.extra);
            EXPECT_EQ(row.consumed, patched.consumed);
        }
}

TEST_F(GoldPagesTest, OnlyPhotosOfCardsInViewAreFetched)
{
    // Declared before the page and so destroyed after it: the page's requests do not outlive the
    // server they go to.
    FakeServer server;
    QByteArray png;
    {
        // A tiny real picture, encoded to PNG in memory, so that the answers can be decoded as
        // images.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    server.onPrefix(QStringLiteral("GET"), QStringLiteral("/gold-photo/"), [png](const FakeRequest &) {
        FakeResponse answer;
        answer.body = png;
        answer.contentType = "image/png";
        return answer;
    });
    for (int index = 0; index < 30; ++index) {
        AssetBean gold = holding(QStringLiteral("金条%1").arg(index), 10, 4000, at(2024, 1, 1).addDays(index));
        // The number in the path ties each request to its holding, which lets the checks below
        // tell which cards asked for their photo.
        gold.photos = server.baseUrl() + QStringLiteral("/gold-photo/%1.png").arg(index);
        insert(gold);
    }
    GoldManagerPage page;
    page.resize(440, 860);
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    ASSERT_TRUE(processEventsUntil([&] { return page.list()->count() == 30; }));
    QImage frame(page.size(), QImage::Format_ARGB32_Premultiplied);
    // Painting the page is the step that brings the visible cards to ask for their photos.
    page.render(&frame);
    // Counts by path, so requests to the server for anything else do not disturb the figure.
    const auto fetched = [&] {
        int count = 0;
        for (const FakeRequest &request : server.requests())
            count += request.path.startsWith(QStringLiteral("/gold-photo/")) ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(processEventsUntil([&] { return fetched() > 0; }));
    // After the first request has arrived, the others already on their way are let through, so
    // that the upper bound is checked against all of them and not just the first.
    drainEvents();
    EXPECT_LT(fetched(), 30) << "cards out of view fetch nothing";
    // Newest first: the first card's photo is the last one stored.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/gold-photo/29.png")).size(), 1);
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/gold-photo/0.png")).isEmpty());
}

TEST_F(GoldPagesTest, TheListPageRemovesOnlyItsOwnController)
{
    // Held by a pointer so that it can be destroyed while the newer page is still alive; two plain
    // locals would go in the opposite order.
    auto older = std::make_unique<GoldManagerPage>();
    GoldManagerPage newer;
    older.reset();
    // Both pages made a controller. Closing the older one must leave the newer one's to be found,
    // or the page still open would lose it.
    EXPECT_EQ(GoldManagerController::find(), newer.controller());
}

TEST_F(GoldPagesTest, SwitchesAndOrderAreStoredOnlyWhenChanged)
{
    GoldManagerPage page;
    GoldManagerController *controller = page.controller();
    EXPECT_EQ(controller->sortType.get(), 1);
    // The default is in use, yet no key is stored: reading a setting must not write it.
    EXPECT_FALSE(KVManager::instance().contain(QString::fromLatin1(GoldManagerController::kShowKey)));
    controller->showInAssets.set(false);
    // The switch is written through the event loop, so the stored value is waited for and not read
    // at once.
    ASSERT_TRUE(processEventsUntil([] {
        return KVManager::instance().read<bool>(QString::fromLatin1(GoldManagerController::kShowKey)) == false;
    }));
    // Writing one switch must leave the other one's key absent.
    EXPECT_FALSE(KVManager::instance().contain(QString::fromLatin1(GoldManagerController::kStatKey)));
}

TEST_F(GoldPagesTest, EditorFiguresFollowTheMode)
{
    // No holding is passed in, so the editor starts a new one. The page is not shown; the test
    // drives its controller directly.
    GoldEditPage page(std::nullopt, 0, true, {});
    GoldEditController *edit = page.controller();
    // Mode 0: 2 g for 1000 is 500 a gram.
    edit->setQuantityText(QStringLiteral("2"));
    EXPECT_TRUE(edit->applyCost(1000));
    EXPECT_DOUBLE_EQ(edit->gold.get().unitPrice, 500);
    // A missing and a negative cost are both refused, and the 1000 entered before stays in place,
    // as the check of the total below shows.
    EXPECT_FALSE(edit->applyCost(std::nullopt));
    EXPECT_FALSE(edit->applyCost(-3));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请输入正确价格"));
    EXPECT_DOUBLE_EQ(edit->gold.get().totalCost, 1000);

    // Mode 1: 10 × 500 + 100; the net price stays when the weight changes.
    // The rows of the mode left are out of sight at once, not only once
    // the event loop deletes them.
    const auto shownRows = [&page](const char *name) {
        int shown = 0;
        // Rows of the mode just left can still be children of the page for a while, so finding
        // them is not enough. isHidden() is used because the page itself is not shown, which would
        // make isVisible() false for every row.
        for (const QWidget *row : page.findChildren<QWidget *>(QString::fromLatin1(name)))
            shown += row->isHidden() ? 0 : 1;
        return shown;
    };
    EXPECT_EQ(shownRows("goldCostRow"), 1);
    edit->setMode(1);
    EXPECT_EQ(shownRows("goldCostRow"), 0);
    EXPECT_EQ(shownRows("goldPriceRow"), 1);
    // 10 g at 500 is 5000, and the fee of 100 makes 5100.
    edit->setQuantityText(QStringLiteral("10"));
    EXPECT_TRUE(edit->applyPrice(500));
    edit->applyServiceFee(100);
    EXPECT_DOUBLE_EQ(edit->totalCost(), 5100);
    // The amount is accepted with or without a thousands separator, so the check holds for either
    // way of formatting it.
    EXPECT_TRUE(page.rowTexts().contains(QStringLiteral("总价 ¥5,100.00"))
                || page.rowTexts().contains(QStringLiteral("总价 ¥5100.00")))
        << page.rowTexts().join(u'|').toStdString();
    edit->setQuantityText(QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(edit->gold.get().unitPrice, 500);
    // 20 × 500 + 100. In this mode the price per gram is what was entered and the total follows
    // from it, the reverse of mode 0, where the cost stays and the price per gram is derived.
    EXPECT_DOUBLE_EQ(edit->totalCost(), 10100);
    // A dismissed fee dialog takes the fee away.
    edit->applyServiceFee(std::nullopt);
    // Back to 20 × 500. The fee is removed from the holding's extra data as well, not stored as 0.
    EXPECT_DOUBLE_EQ(edit->gold.get().totalCost, 10000);
    EXPECT_FALSE(edit->goldExtra.get().serviceFee().has_value());

    // Mode 2: no price, a new bill of 0.
    edit->setMode(2);
    // The 10000 of the previous mode must not carry over, neither into the total nor into the bill
    // made from it.
    EXPECT_DOUBLE_EQ(edit->totalCost(), 0);
    EXPECT_DOUBLE_EQ(*edit->newBill().amount, 0);
    EXPECT_EQ(edit->newBill().income, 2);
}

TEST_F(GoldPagesTest, EditorSaveChecksInOrderAndWritesTheRow)
{
    // With the time fixed, the date that a new holding gets by default can be compared exactly
    // once it is saved.
    ScopedFixedClock clock(at(2025, 4, 2, 9));
    GoldEditPage page(std::nullopt, 0, true, {});
    GoldEditController *edit = page.controller();
    BillImageMixin images;
    // Each case names the first check that fails. With no weight and no cost entered, the message
    // is about the weight, so weight comes first. "5-10" is not a number and fails the same way. A
    // weight of 3 passes, and the mode then decides what is missing: the net price in mode 1, the
    // cost in mode 0.
    const struct
    {
        const char *weight;
        int mode;
        QString failure;
    } cases[] = {
        {"", 0, QStringLiteral("请输入正确的黄金重量")},
        {"5-10", 0, QStringLiteral("请输入正确的黄金重量")},
        {"3", 1, QStringLiteral("请输入正确的黄金净价")},
        {"3", 0, QStringLiteral("请输入正确的购入价格")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.weight);
        // The cases share one editor, so mode and weight are both set on every pass and nothing is
        // left over from the case before.
        edit->setMode(c.mode);
        edit->setQuantityText(QString::fromUtf8(c.weight));
        EXPECT_EQ(edit->checkFigures(), c.failure);
    }
    // A net price entered before the weight stays.
    edit->setMode(1);
    edit->setQuantityText(QString());
    // The price is accepted although no weight is set yet, so the two fields can be filled in
    // either order.
    EXPECT_TRUE(edit->applyPrice(480));
    edit->setQuantityText(QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(edit->gold.get().unitPrice, 480);
    // Back in mode 0 the cost rules again: 1000 / 2 makes 500 a gram and replaces the 480, as the
    // saved row confirms.
    edit->setMode(0);
    edit->setQuantityText(QStringLiteral("2"));
    EXPECT_TRUE(edit->applyCost(1000));
    // An empty result means that every check passed.
    EXPECT_EQ(edit->checkFigures(), std::nullopt);
    edit->applyName(QStringLiteral("戒指"));
    // Choosing the mode that is already active must keep the figures; the saved weight of 2 and
    // price of 500 show that it does.
    edit->setMode(0);
    // Saving runs as a task, so the test waits for it to end before reading the row. Its result is
    // the id of the new row.
    const std::optional<qint64> aid = awaitTask(edit->store(images));
    const std::optional<AssetBean> saved = dbInstance().dao<AssetBeanDao>().availableAssetsOf(1).value(0);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->aid, aid);
    EXPECT_DOUBLE_EQ(saved->quantity, 2);
    EXPECT_DOUBLE_EQ(saved->unitPrice, 500);
    EXPECT_EQ(saved->bid, 1);
    // No date was chosen, so the holding takes the current time from the fixed clock.
    EXPECT_EQ(saved->date, at(2025, 4, 2, 9));
    // With no pictures added the field stays unset, which is not the same as an empty text.
    EXPECT_FALSE(saved->photos.has_value());
}

TEST_F(GoldPagesTest, TypedGramsAndPricesReplaceTheStoredOnes)
{
    // Each figure opens on the stored one selected; what is typed replaces it.
    const qint64 aid = insert(holding(QStringLiteral("戒指"), 2, 1000, at(2024, 5, 1)));
    DialogTestWindow window;
    // Opens on the row as stored, id included, so that confirming updates this row and does not
    // add another.
    auto *page = new GoldEditPage(dbInstance().dao<AssetBeanDao>().assetOf(aid), 0, true, {});
    window.get()->layout()->addWidget(page);
    drainEvents();
    auto *weight = page->findChild<QLineEdit *>(QStringLiteral("goldWeight"));
    ASSERT_NE(weight, nullptr);
    clickCentre(weight);
    ASSERT_TRUE(weight->hasFocus());
    // Focus comes with the click, but the selection may follow a little later, so it is waited
    // for. Typing sooner could add to the old figure and not replace it.
    ASSERT_TRUE(processEventsUntil([&] { return weight->hasSelectedText(); }));
    EXPECT_EQ(weight->selectedText(), QStringLiteral("2"));
    QTest::keyClicks(weight, QStringLiteral("3"));
    // A lost selection would leave both digits in the field, such as "23".
    EXPECT_EQ(weight->text(), QStringLiteral("3"));
    QTest::keyClick(weight, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(weight, QStringLiteral("4"));
    EXPECT_EQ(weight->text(), QStringLiteral("4"));

    // The cost has its own number keypad, which opens on the stored 1000 and is left at 1800.
    clickCentre(page->findChild<QWidget *>(QStringLiteral("goldCostRow")));
    retypeInNumberKeypad(QStringLiteral("1000"), QStringLiteral("1800"));
    // The name's text dialog, as the other text dialogs.
    checkTextFieldDialogUse(window,
                            {"name", [page] { clickInside(page->findChild<QWidget *>(QStringLiteral("goldNameRow"))); },
                             QStringLiteral("戒指"), [page] { return page->controller()->gold.get().name; }});
    clickInside(page->findChild<QWidget *>(QStringLiteral("goldConfirm")));
    // The save finishes after the click, so the stored row is read again until it has the new
    // cost.
    ASSERT_TRUE(processEventsUntil([&] { return dbInstance().dao<AssetBeanDao>().assetOf(aid)->totalCost == 1800; }))
        << toasts.messages.join(u'|').toStdString() << dbInstance().dao<AssetBeanDao>().assetOf(aid)->totalCost;
    AssetBean saved = *dbInstance().dao<AssetBeanDao>().assetOf(aid);
    EXPECT_DOUBLE_EQ(saved.quantity, 4);
    // 1800 / 4: the price per gram follows from the new weight and the new cost together.
    EXPECT_DOUBLE_EQ(saved.unitPrice, 450);
    // This is the name that the shared text dialog check leaves behind, so a change to that
    // helper's text has to be made here too.
    EXPECT_EQ(saved.name, QStringLiteral("Kept on"));
    // The window must be clear of dialogs before the page they were opened from is deleted.
    window.waitUntilClear();
    delete page;

    // The net price per gram of the detailed mode.
    page = new GoldEditPage(saved, 0, true, {});
    window.get()->layout()->addWidget(page);
    drainEvents();
    auto *modes = page->findChild<QWidget *>(QStringLiteral("goldModes"));
    ASSERT_NE(modes, nullptr);
    // The middle of the mode switch selects the mode with a net price per gram. The click relies
    // on that mode standing in the centre.
    QTest::mouseClick(modes, Qt::LeftButton, {}, QPoint(modes->width() / 2, modes->height() / 2));
    ASSERT_TRUE(processEventsUntil([&] { return page->findChild<QWidget *>(QStringLiteral("goldPriceRow")); }));
    clickCentre(page->findChild<QWidget *>(QStringLiteral("goldPriceRow")));
    // The keypad opens on 450, the price worked out from 1800 for 4 g in the first half of the
    // test.
    retypeInNumberKeypad(QStringLiteral("450"), QStringLiteral("480"));
    clickInside(page->findChild<QWidget *>(QStringLiteral("goldConfirm")));
    ASSERT_TRUE(processEventsUntil([&] { return dbInstance().dao<AssetBeanDao>().assetOf(aid)->unitPrice == 480; }));
    // Changing the price per gram leaves the weight alone.
    EXPECT_DOUBLE_EQ(dbInstance().dao<AssetBeanDao>().assetOf(aid)->quantity, 4);
    window.waitUntilClear();
    delete page;
}

TEST_F(GoldPagesTest, TheConfirmButtonFillsTheRow)
{
    // The wide "添 加" under the cards takes the column's whole width, not
    // the width of its two characters.
    DialogTestWindow window(QSize(900, 900));
    auto *page = new GoldEditPage(std::nullopt, 0, false, {});
    window.get()->layout()->addWidget(page);
    drainEvents();
    auto *confirm = page->findChild<ZyConfirmButton *>(QStringLiteral("goldConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->label()->text(), QStringLiteral("添 加"));
    QLayout *column = confirm->parentWidget()->layout();
    ASSERT_NE(column, nullptr);
    // Makes sure that the column is really wide. Without this, the comparison of widths below
    // would also pass in a column that had shrunk to the button.
    EXPECT_GT(column->contentsRect().width(), 300);
    EXPECT_EQ(confirm->width(), column->contentsRect().width());
    // The confirm widget wraps a button of its own, and that must be stretched as well, or only
    // the empty room around it would fill the row.
    EXPECT_EQ(confirm->button()->width(), confirm->width());
    delete page;
}

TEST_F(GoldPagesTest, AnEditorThatNeverSetAnExtraValueStoresNone)
{
    GoldEditPage page(std::nullopt, 0, true, {});
    GoldEditController *edit = page.controller();
    BillImageMixin images;
    edit->setQuantityText(QStringLiteral("2"));
    ASSERT_TRUE(edit->applyCost(1000));
    edit->applyName(QStringLiteral("戒指"));
    awaitTask(edit->store(images));
    const std::optional<AssetBean> saved = dbInstance().dao<AssetBeanDao>().availableAssetsOf(1).value(0);
    ASSERT_TRUE(saved);
    // The column must stay null. Any text in it, even one that holds no values, would count as an
    // extra value here; the message prints what was found.
    EXPECT_FALSE(saved->extra.has_value()) << saved->extra.value_or(QString()).toStdString();
}

TEST_F(GoldPagesTest, EditorTakesAPickedBillAndKeepsSalesCovered)
{
    BillBean bill;
    bill.amount = 3600;
    bill.billTime = at(2024, 8, 8);
    const qint64 rid = saveBill(bill);
    GoldEditPage page(std::nullopt, 0, true, {});
    GoldEditController *edit = page.controller();
    // Picking a bill links it by its id and takes over its amount as the cost and its time as the
    // purchase date.
    edit->applyBill(*BillController::instance().billOf(rid));
    EXPECT_EQ(edit->gold.get().rid, rid);
    EXPECT_DOUBLE_EQ(edit->gold.get().totalCost, 3600);
    EXPECT_EQ(edit->gold.get().date, at(2024, 8, 8));

    // An existing holding with 6 g sold may not shrink below 6 g.
    AssetBean sold = GoldHoldings::withTransaction(holding(QStringLiteral("金条"), 10, 4000), [] {
        // The lambda is called on the spot, just to fill in the transaction that is passed along.
        // The holding has no price date and gets its sold weight from withTransaction().
        GoldTransaction transaction;
        transaction.id = QStringLiteral("abcdef");
        transaction.quantity = 6;
        transaction.amount = 2800;
        return transaction;
    }());
    // The id from the insert is put back on the same object. The editor then knows it as an
    // existing holding and not as a new one.
    sold.aid = insert(sold);
    GoldEditPage editing(sold, 0, true, {});
    // 5 g would be less than the 6 g already sold and is refused, while exactly 6 g passes: the
    // lower limit is inclusive and leaves nothing held.
    editing.controller()->setQuantityText(QStringLiteral("5"));
    EXPECT_EQ(editing.controller()->checkFigures(), QStringLiteral("请输入正确的黄金重量"));
    editing.controller()->setQuantityText(QStringLiteral("6"));
    EXPECT_EQ(editing.controller()->checkFigures(), std::nullopt);
}

TEST_F(GoldPagesTest, KeysOnACardAskToDeleteAndOpenItsDetailSheet)
{
    insert(holding(QStringLiteral("手镯"), 10, 4000, at(2024, 5, 1)));
    DialogTestWindow window;
    auto *page = new GoldManagerPage;
    window.get()->layout()->addWidget(page);
    ASSERT_TRUE(processEventsUntil([&] { return page->list()->count() == 1; }));

    // Delete asks first; Escape keeps the holding.
    page->list()->setFocus();
    // Keys act on the list's current card, so the list needs the focus first.
    QTest::keyClick(page->list(), Qt::Key_Delete);
    ZyDialogRoute *asked = window.settledTop();
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(allTexts(asked).contains(QStringLiteral("确定要删除该黄金吗？")))
        << allTexts(asked).join(u'|').toStdString();
    // Escape goes to the dialog and not to the list, as the dialog is what has to close. The wait
    // that follows comes before the rows are counted.
    QTest::keyClick(asked, Qt::Key_Escape);
    window.waitUntilClear();
    EXPECT_EQ(dbInstance().dao<AssetBeanDao>().availableAssetsOf(1).size(), 1) << "dismissed: nothing deleted";

    // Enter opens the detail sheet.
    page->list()->setFocus();
    QTest::keyClick(page->list(), Qt::Key_Return);
    // The sheet is looked for among all widgets of the application, so the test need not know
    // which parent it was given. Null means that none is open.
    const auto opened = []() -> GoldDetailSheet * {
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *sheet = qobject_cast<GoldDetailSheet *>(widget))
                return sheet;
        return nullptr;
    };
    ASSERT_TRUE(processEventsUntil([&] { return opened() != nullptr; }));
    EXPECT_EQ(opened()->shown()->name, QStringLiteral("手镯"));
    // Removed by hand, since a sheet left behind would be found by the same search in a later
    // test.
    delete opened();
}

TEST_F(GoldPagesTest, AClickOverEachCardsAmountOnlyOpensItAndADragSlidesItsActionsOut)
{
    // A click opened the card and slid its delete button over the amount,
    // where a second click deleted.
    DialogTestWindow window;
    GoldManagerPage *page = threeCardPage(window);
    ASSERT_NE(page, nullptr);
    GoldCardList *list = page->list();
    QStringList opened;
    // Replaces what opening a card does with a record of its name, so no sheet comes up to cover
    // the list between clicks.
    list->setOnOpen([&opened](const AssetBean &gold) { opened.append(gold.name); });
    // The second round clicks the same places again: had the first click slid a button out, this
    // one would land on it and a holding would be lost.
    for (int round = 0; round < 2; ++round) {
        for (int row = 0; row < 3; ++row) {
            const QRect card = list->rowRect(row);
            // 30 from the right edge is over the amount, and also where the buttons would lie if
            // the card were slid open.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(card.right() - 30, card.center().y()));
            EXPECT_FALSE(list->actionsShown(row)) << row;
            EXPECT_EQ(opened.value(opened.size() - 1), list->holdingAt(row).name) << row;
        }
    }
    // Two rounds of three cards, each click opening one.
    EXPECT_EQ(opened.size(), 6);
    EXPECT_EQ(dbInstance().dao<AssetBeanDao>().availableAssetsOf(1).size(), 3);
    for (int row = 0; row < 3; ++row) {
        const QRect card = list->rowRect(row);
        const QPoint from(card.right() - 30, card.center().y());
        // A little more than the swipe distance, so the drag passes the point at which the actions
        // open.
        const QPoint to = from - QPoint(SwipeActionCell::kSwipeDistance + 4, 0);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
        // The move is built by hand so that it carries the left button as held down, which marks
        // it as part of a drag and not a hover.
        QMouseEvent drag(QEvent::MouseMove, QPointF(to), list->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(list->viewport(), &drag);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to);
        EXPECT_TRUE(list->actionsShown(row)) << row;
        // A click on the open card's body closes it and opens nothing.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(card.left() + 30, card.center().y()));
        EXPECT_FALSE(list->actionsShown(row)) << row;
    }
    EXPECT_EQ(opened.size(), 6) << "neither a drag nor closing opens a card";
    delete page;
}

TEST_F(GoldPagesTest, ListRowsTakeTabArrowsPointerAndAssistiveToolsAsSwipeCellsDid)
{
    insert(holding(QStringLiteral("手镯"), 10, 4000, at(2024, 5, 1)));
    insert(holding(QStringLiteral("金条"), 5, 2000, at(2024, 6, 1)));
    DialogTestWindow window;
    auto *page = new GoldManagerPage;
    window.get()->layout()->addWidget(page);
    window.get()->resize(440, 860);
    window.get()->show();
    GoldCardList *list = page->list();
    ASSERT_TRUE(processEventsUntil([&] { return list->count() == 2 && list->isVisible(); }));
    // Finds an open detail sheet wherever it sits in the application, or gives null. It is used
    // both to show that a swipe opened none and that a click did.
    const auto opened = []() -> GoldDetailSheet * {
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *sheet = qobject_cast<GoldDetailSheet *>(widget))
                return sheet;
        return nullptr;
    };

    // Tab visits the card, then its delete, archive and sort buttons, then
    // the next card; Backtab goes back; Up and Down move between cards.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), 0);
    // Reaching a card with the keyboard slides its actions out, as they would otherwise take the
    // focus unseen.
    EXPECT_TRUE(list->actionsShown(0));
    // Expected stops after each Tab, starting from card 0 itself. The part is the index of the
    // button, and −1 stands for the card: three buttons of card 0, then card 1, then its first
    // button.
    const struct
    {
        int row;
        int part;
    } tabs[] = {{0, 0}, {0, 1}, {0, 2}, {1, -1}, {1, 0}};
    for (const auto &tab : tabs) {
        QTest::keyClick(list, Qt::Key_Tab);
        EXPECT_EQ(list->currentRow(), tab.row);
        EXPECT_EQ(list->focusedAction(), tab.part);
    }
    // Two steps back from the first button of card 1: first to the card itself, then to the last
    // button of card 0, index 2.
    QTest::keyClick(list, Qt::Key_Backtab);
    QTest::keyClick(list, Qt::Key_Backtab);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->focusedAction(), 2);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    // Down moves to the card, not to the same button on the next row, so the button index is
    // dropped.
    EXPECT_EQ(list->focusedAction(), -1);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 0);

    // Assistive tools read each row's name and its actions.
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->childCount(), 2);
    QAccessibleInterface *row = shown->child(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("手镯"));
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    ASSERT_NE(row->actionInterface(), nullptr);
    // Pressing comes first and opens the card; the others follow in the order in which Tab visits
    // the buttons, so the two must change together.
    EXPECT_EQ(row->actionInterface()->actionNames(),
              (QStringList {QAccessibleActionInterface::pressAction(), QStringLiteral("删除"), QStringLiteral("归档"),
                            QStringLiteral("排序")}));
    EXPECT_EQ(shown->indexOfChild(row), 1);

    // A drag to the left opens the row's buttons; a click on archive
    // archives that holding and the row leaves.
    drainEvents();
    const QRect second = list->rowRect(1);
    // Taken before the drag, as the picture of the closed card is what the opened one is compared
    // with.
    const QImage closedSecond = list->grab().toImage().copy(list->rowRect(1));
    const QPoint start(second.center().x() - 40, second.center().y());
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
    QMouseEvent drag(QEvent::MouseMove, QPointF(start - QPoint(SwipeActionCell::kSwipeDistance + 2, 0)),
                     list->mapToGlobal(QPointF(start - QPoint(SwipeActionCell::kSwipeDistance + 2, 0))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(list->viewport(), &drag);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, start - QPoint(SwipeActionCell::kSwipeDistance + 2, 0));
    EXPECT_TRUE(list->actionsShown(1));
    drainEvents();
    EXPECT_EQ(opened(), nullptr) << "a swipe is no tap";
    {
        // The open card slides aside for its three buttons: what it shows,
        // its figures at the end included, is the closed card moved left,
        // and the buttons sit in the room it left.
        const QImage open = list->grab().toImage().copy(list->rowRect(1));
        // Both pictures must have the same size for the pixel by pixel comparison below to mean
        // anything.
        ASSERT_EQ(open.size(), closedSecond.size());
        const int slide = SwipeActionCell::slideFor(QList<int>(3, SwipeActionCell::kButtonSize));
        // The part of the card still in view once three buttons have taken their room, drawn in by
        // 4 on every side to leave the edges out.
        const QRect kept(4, 4, open.width() - slide - 8, open.height() - 8);
        // A pixel at x in the open card must equal the one at x + slide in the closed card. A card
        // that was squeezed or covered, not moved, would differ.
        EXPECT_EQ(open.copy(kept), closedSecond.copy(kept.translated(slide, 0)));
        const QRect room(open.width() - slide, 0, slide, open.height());
        EXPECT_NE(open.copy(room), closedSecond.copy(room)) << "the buttons do not show";
    }
    // The archive button is the second of three, 10 apart from the end.
    const int archiveX = second.right() + 1 - SwipeActionCell::kButtonGap - 2 * SwipeActionCell::kButtonSize
        - SwipeActionCell::kButtonGap + SwipeActionCell::kButtonSize / 2;
    // QRect's right() is the last pixel inside, hence the + 1 for the edge. From there the sum
    // steps back over the end gap, two buttons and the gap between them to the archive button's
    // left side, then half a button forward to its centre.
    const QPoint archiveAt(archiveX, second.center().y());
    QTest::mouseMove(list->viewport(), archiveAt);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, archiveAt);
    // The row leaving the list and the link appearing are waited for together, as both follow from
    // the same change.
    ASSERT_TRUE(processEventsUntil([&] { return list->count() == 1 && page->archiveLink(); }));
    EXPECT_EQ(list->holdingAt(0).name, QStringLiteral("金条"));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("已归档")));
    EXPECT_EQ(page->controller()->archivedGolds.get().value(0).name, QStringLiteral("手镯"));

    // A click on a card opens its detail sheet.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center() - QPoint(100, 0));
    ASSERT_TRUE(processEventsUntil([&] { return opened() != nullptr; }));
    EXPECT_EQ(opened()->shown()->name, QStringLiteral("金条"));
    delete opened();
}

} // namespace GoldPagesTests

namespace GoldPagesTests {

TEST_F(GoldPagesTest, ListKeysHoverAndASavedHoldingPatchItsRowAlone)
{
    DialogTestWindow window;
    GoldManagerPage *page = threeCardPage(window);
    ASSERT_NE(page, nullptr);
    window.get()->show();
    GoldCardList *list = page->list();
    QStringList opened;
    list->setOnOpen([&opened](const AssetBean &gold) { opened.append(gold.name); });

    // Home and End reach the ends; Space and Enter open the current card.
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_End);
    // Row 2 is the last of three cards.
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Enter);
    // Space opened the last card and Enter the first. The names are read from the list because the
    // order of three equal dates is not assumed. Key_Enter is the key on the number pad;
    // Key_Return is a separate code.
    EXPECT_EQ(opened, (QStringList {list->holdingAt(2).name, list->holdingAt(0).name}));

    // Tab past the last card's last button leaves the list.
    list->setCurrentRow(2, int(list->actionsAt(2).size()) - 1);
    // The index set above is the last action of the last row, so there is no further stop in the
    // list and Tab has to hand the focus on.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_FALSE(list->hasFocus());

    // The pointer hovers one card at a time, none in the gap between two.
    const QRect second = list->rowRect(1);
    QTest::mouseMove(list->viewport(), second.center());
    EXPECT_EQ(list->hoveredRow(), 1);
    // bottom() is still inside the card, so half the spacing plus 1 lands in the middle of the
    // gap.
    QTest::mouseMove(list->viewport(), QPoint(second.center().x(), second.bottom() + GoldCardList::kSpacing / 2 + 1));
    EXPECT_EQ(list->hoveredRow(), -1);

    // A saved holding changes its own row: no reset of the rows.
    QSignalSpy resets(&list->holdings(), &QAbstractItemModel::modelReset);
    // Both spies start after the rows were loaded, so the first filling of the list is not
    // counted.
    QSignalSpy changes(&list->holdings(), &QAbstractItemModel::dataChanged);
    // The middle row is used, so a change reaching too far in either direction would show. Its
    // date stays the same, and so does its place.
    AssetBean renamed = list->holdingAt(1);
    renamed.name = QStringLiteral("改名");
    dbInstance().dao<AssetBeanDao>().updateFn(renamed);
    ASSERT_TRUE(processEventsUntil([&] { return list->holdingAt(1).name == QStringLiteral("改名"); }));
    EXPECT_EQ(resets.count(), 0);
    // More than one signal is allowed, provided that each stays within the row, which the loop
    // checks.
    ASSERT_GE(changes.count(), 1);
    for (const QList<QVariant> &change : std::as_const(changes)) {
        // The first two arguments of dataChanged are the top left and bottom right of the changed
        // range, so both being in row 1 means that no other row was touched.
        EXPECT_EQ(change.at(0).toModelIndex().row(), 1);
        EXPECT_EQ(change.at(1).toModelIndex().row(), 1);
    }
    // Assistive tools must get the new name from the model as well, not one kept from before the
    // change.
    EXPECT_EQ(list->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("改名"));
    delete page;
}

} // namespace GoldPagesTests
