// The subscription page: the list and grid sizes by width, the status of a
// card, the grey of an expired icon, and the page over a real database in
// both header modes, with its chips, empty view and archived link.
#include "features/functions/subscription/subscription_manager_page.h"

#include "common/clock.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "features/functions/subscription/subscription_card_view.h"
#include "features/functions/subscription/subscription_database_test.h"
#include "features/functions/subscription/subscription_figures.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "platform/key_value_store.h"
#include "support/manager_test_support.h"
#include "support/scoped_time_zone.h"
#include "support/widget_actions.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/zy_icon_button.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a local time, so the moment it stands for depends on the time zone in force when it is
// called.
QDateTime pageAt(int y, int m, int d, int h = 10)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// A row with the given extra JSON, starting on 1 April 2025 unless told otherwise. The price of 10
// is what later appears as "¥10.00" on a card and as 20 in the total of two rows.
AssetBean subscriptionRow(const QString &extra, std::optional<QDateTime> date = pageAt(2025, 4, 1))
{
    AssetBean bean;
    bean.type = 3;
    bean.name = QStringLiteral("row");
    bean.unitPrice = 10;
    bean.date = date;
    bean.extra = extra;
    return bean;
}

TEST(SubscriptionLayoutTest, GridAndListSizesByWidth)
{
    // 500 points split into four tiles of 125, while 200 and 119 stay one tile of the full width.
    // The height follows the width by 128 / 92, so 125 gives about 173.9. The last case shows the
    // lower bound: 70 would give about 97.4 and is raised to 106.
    const struct
    {
        double width;
        int perRow;
        double tileWidth;
        double height;
    } grid[] = {{500, 4, 125, 125.0 * 128 / 92},
                {200, 1, 200, 200.0 * 128 / 92},
                {119, 1, 119, 119.0 * 128 / 92},
                {70, 1, 70, 106}};
    for (const auto &c : grid) {
        SCOPED_TRACE(c.width);
        const SubscriptionLayout::GridTiles tiles = SubscriptionLayout::gridTiles(c.width);
        EXPECT_EQ(tiles.perRow, c.perRow);
        EXPECT_DOUBLE_EQ(tiles.width, c.tileWidth);
        // The height comes from a multiplication and a division whose order may differ, so a tiny
        // tolerance is allowed here and not for the width.
        EXPECT_NEAR(tiles.height, c.height, 1e-9);
    }
    // Cards share what is left after gaps of 8: 1000 with three columns is (1000 - 16) / 3 = 328,
    // and 1400 with four is (1400 - 24) / 4 = 344. A width of 599 still gets one column without a
    // gap, and the last case shows that a width may be fractional.
    const struct
    {
        double width;
        int columns;
        double cardWidth;
    } list[] = {{1000, 3, 328}, {599, 1, 599}, {1400, 4, 344}, {900, 3, (900.0 - 16) / 3}};
    for (const auto &c : list) {
        SCOPED_TRACE(c.width);
        const SubscriptionLayout::ListColumns columns = SubscriptionLayout::listColumns(c.width);
        EXPECT_EQ(columns.columns, c.columns);
        EXPECT_DOUBLE_EQ(columns.width, c.cardWidth);
    }
}

TEST(SubscriptionStatusTest, TextsByKindAndDaysLeft)
{
    // Days and date texts are worked out in local time, so the zone is fixed before the first date
    // is built.
    const ScopedTimeZone zone("Europe/Berlin");
    const QDateTime now = pageAt(2025, 5, 20);
    // The two sides of the limit: an end 7 days ahead is shown in red, one 8 days ahead still in
    // green.
    const qint64 in7 = pageAt(2025, 5, 27).toMSecsSinceEpoch();
    const qint64 in8 = pageAt(2025, 5, 28).toMSecsSinceEpoch();
    // Stopped renewal whose last paid period ended yesterday.
    const QString stopped = QStringLiteral(R"({"auto":true,"endDate":%1,"stopDate":%2})")
                                .arg(pageAt(2025, 4, 19).toMSecsSinceEpoch())
                                .arg(pageAt(2025, 4, 20).toMSecsSinceEpoch());
    // The stopped row starts on 19 March and is stopped on 20 April, a day after its stored end.
    // With monthly periods the one then running ends on 19 May, the day before the fixed now, so
    // the card reads as expired although the stored end lies a month back.
    const struct
    {
        const char *name;
        AssetBean row;
        QString text;
        QColor color;
    } cases[] = {
        {"permanent", subscriptionRow(R"({"type":1})"), QStringLiteral("永久有效"), QColor(0xFF4CAF50)},
        {"one-off in 7 days", subscriptionRow(QStringLiteral(R"({"auto":false,"endDate":%1})").arg(in7)),
         QStringLiteral("2025-05-27 到期"), QColor(0xFFF44336)},
        {"one-off in 8 days", subscriptionRow(QStringLiteral(R"({"auto":false,"endDate":%1})").arg(in8)),
         QStringLiteral("2025-05-28 到期"), QColor(0xFF4CAF50)},
        {"stopped, ended yesterday", subscriptionRow(stopped, pageAt(2025, 3, 19)), QStringLiteral("已过期"),
         QColor(0xFF9E9E9E)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SubscriptionStatus::Text> text = SubscriptionStatus::text(c.row, now);
        // Stops before the dereference when a row has no status.
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, c.text);
        EXPECT_EQ(text->color, c.color);
    }
    // A one-off row without an end date has nothing to tell, and neither has a row of type 5: the
    // result is empty, not a blank text.
    EXPECT_FALSE(SubscriptionStatus::text(subscriptionRow(R"({"auto":false})"), now));
    EXPECT_FALSE(SubscriptionStatus::text(subscriptionRow(R"({"type":5})"), now));

    // The format keeps colour and alpha apart, so the half transparent pixel still holds the full
    // blue of 255.
    QImage red(2, 1, QImage::Format_ARGB32);
    red.setPixel(0, 0, qRgba(255, 0, 0, 255));
    red.setPixel(1, 0, qRgba(0, 0, 255, 128));
    const QImage grey = SubscriptionStatus::greyed(red);
    // The grey is a weighted sum and not a mean: full red gives 0.2126 * 255, about 54, and full
    // blue gives 0.0722 * 255, about 18. The alpha of 128 is carried over unchanged.
    EXPECT_EQ(qRed(grey.pixel(0, 0)), 54);
    EXPECT_EQ(qGreen(grey.pixel(0, 0)), 54);
    EXPECT_EQ(qBlue(grey.pixel(1, 0)), 18);
    EXPECT_EQ(qAlpha(grey.pixel(1, 0)), 128);
}

// Fixture for tests of the page over a real database: rows are stored through the DAO, the page
// notices them by itself, and the tests wait until the view they need is on screen.
class SubscriptionPageTest : public SubscriptionDatabaseTest
{
protected:
    // Takes the row by value, so a caller can go on changing its own copy; that copy is not relied
    // on for the new id.
    static void store(AssetBean row) { dbInstance().dao<AssetBeanDao>().insertFn(row); }
    // The page's painted cards in `mode` once there are `count` of them.
    static SubscriptionCardView *cardsShown(const SubscriptionManagerPage &page, SubscriptionCardView::Mode mode,
                                            int count)
    {
        // The view is asked for anew in each round, as the page may replace it while the events
        // run.
        processEventsUntil([&] {
            const SubscriptionCardView *view = page.cardView();
            return view && view->mode() == mode && view->count() == count && view->isVisible();
        });
        SubscriptionCardView *view = page.cardView();
        // Gives null when the wait ended without the wanted view, so callers assert on the result
        // before they use it.
        return view && view->mode() == mode && view->count() == count ? view : nullptr;
    }
    // Three renewing rows in the custom order, the page showing them in an
    // active window.
    std::unique_ptr<SubscriptionManagerPage> threeRenewingRows(int width = 1000)
    {
        // The dates run backwards, 24, 23 and 22 April, while the sort value runs forwards. The
        // order row 0, row 1, row 2 thus follows from the sort value.
        for (int i = 0; i < 3; ++i) {
            AssetBean row = subscriptionRow(QStringLiteral(R"({"auto":true,"recycle":1,"category":"Video"})"),
                                            pageAt(2025, 4, 24 - i, 12));
            row.name = QStringLiteral("row %1").arg(i);
            row.sort = i;
            store(row);
        }
        auto page = std::make_unique<SubscriptionManagerPage>();
        page->resize(width, 800);
        page->show();
        page->activateWindow();
        // Focus and key handling need an active window, which the platform the tests run on may
        // not grant by itself.
        QApplication::setActiveWindow(page.get());
        // Without this the stored sort values would not decide the order, and the indexes used by
        // the tests would mean other rows.
        page->controller().sortType.set(SubscriptionManagerController::custom);
        return page;
    }
};

TEST_F(SubscriptionPageTest, EmptyThenRowsInBothHeaderModesAndViews)
{
    // The clock stands still at noon on 20 May, because the renewal dates and the count of cards
    // expiring soon are measured from now.
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    auto page = std::make_unique<SubscriptionManagerPage>();
    page->resize(1000, 800);
    page->show();
    // The page loads its rows in the event loop, so even the empty view has to be waited for.
    processEventsUntil([&] { return page->emptyView() != nullptr; });
    // With no rows at all there is nothing to filter and nothing archived, so neither part is
    // built.
    EXPECT_EQ(page->chips(), nullptr);
    EXPECT_EQ(page->archivedLink(), nullptr);
    ASSERT_NE(page->findChild<QWidget *>(QStringLiteral("SubscriptionEmptyAdd")), nullptr);

    AssetBean music = subscriptionRow(R"({"type":1,"category":"Music"})");
    music.name = QStringLiteral("Music");
    store(music);
    // A row with del set to 1 is an archived one: it is left out of the cards but brings up the
    // link.
    AssetBean archived = subscriptionRow(R"({"type":1})");
    archived.del = 1;
    store(archived);
    AssetBean video = subscriptionRow(
        QStringLiteral(R"({"auto":true,"endDate":%1,"category":"Video"})").arg(pageAt(2025, 5, 1).toMSecsSinceEpoch()),
        pageAt(2025, 4, 24, 12));
    video.name = QStringLiteral("Video");
    store(video);
    // Three rows are stored and two cards expected. The link is part of the condition, since the
    // archived row may reach the page at another moment than the others.
    processEventsUntil([&] { return page->cardView() && page->cardView()->count() == 2 && page->archivedLink(); });
    SubscriptionCardView *cards = cardsShown(*page, SubscriptionCardView::Mode::list, 2);
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(page->chips(), nullptr);
    EXPECT_EQ(page->chips()->height(), 44);
    // Next renewal of "Video" is 24 May: expiring soon.
    auto *soon = page->findChild<QLabel *>(QStringLiteral("SubscriptionExpiringSoon"));
    ASSERT_NE(soon, nullptr);
    // Of the two cards just "Video" counts, its renewal being four days off; the permanent one has
    // no end.
    EXPECT_TRUE(soon->text().contains(QStringLiteral("1")));
    auto *total = page->findChild<QLabel *>(QStringLiteral("SubscriptionTotalValue"));
    ASSERT_NE(total, nullptr);
    // Two rows at 10 each; the archived row would have made it 30.
    EXPECT_TRUE(total->text().contains(QStringLiteral("20")));

    // The reorder action shows with two rows; Enter opens the card.
    EXPECT_EQ(cards->actionsAt(0).size(), 3);
    std::optional<QString> opened;
    // The hook stands in for the detail page and notes which row would have been opened.
    SubscriptionPageHooks::instance().openDetail = [&](QWidget *, const AssetBean &row) { opened = row.name; };
    cards->setFocus();
    cards->setCurrentIndex(0);
    QTest::keyClick(cards, Qt::Key_Return);
    // The hook lives in a singleton and the lambda refers to a local variable, so it must be taken
    // out before that variable is gone.
    SubscriptionPageHooks::instance().openDetail = {};
    // Compared with the row at index 0 instead of a fixed name, because this test does not choose
    // a sort order.
    EXPECT_EQ(opened, cards->rowAt(0).name);

    clickCentre(page->modeButton());
    // The other header mode is recognised by its pie row, which the first mode does not build.
    processEventsUntil([&] { return page->findChild<QWidget *>(QStringLiteral("SubscriptionPieRow")) != nullptr; });
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("SubscriptionPieRow"))->height(), 200);
    // The chosen mode is written to the store as 1, so it outlasts the page.
    EXPECT_EQ(KeyValueStore::instance().read(QString::fromLatin1(SubscriptionManagerController::kTabIndexKey)), 1);

    // The value 2 selects the grid; the cards themselves stay the same two.
    page->controller().viewType.set(2);
    ASSERT_NE(cardsShown(*page, SubscriptionCardView::Mode::grid, 2), nullptr);

    // The chip of "Music" filters; Right moves to the next chip.
    page->controller().currentCategory.set(QStringLiteral("Music"));
    // One card is left of two, and the check below makes sure that it is the right one.
    ASSERT_NE(cardsShown(*page, SubscriptionCardView::Mode::grid, 1), nullptr);
    EXPECT_EQ(page->cardView()->textsAt(0).first(), QStringLiteral("Music"));
    // The chips act as one control for the keyboard, and moving to a chip selects it at once.
    QTest::keyClick(page->chips(), Qt::Key_Right);
    EXPECT_EQ(page->controller().currentCategory.get(), QStringLiteral("Video"));
}

TEST_F(SubscriptionPageTest, ASecondPageLeavesTheFirstDrawingNothing)
{
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    // One row is enough to make the page build a card view, whose absence is checked later.
    dbInstance().dao<AssetBeanDao>().insertFn(subscriptionRow(R"({"type":1,"category":"Music"})"));
    auto first = std::make_unique<SubscriptionManagerPage>();
    first->resize(800, 600);
    first->show();
    // The first page must have drawn its cards, otherwise finding none later would say nothing.
    processEventsUntil([&] { return first->cardView() != nullptr; });
    // The More page builds a new one for another width before the old goes.
    auto second = std::make_unique<SubscriptionManagerPage>();
    second->resize(1200, 600);
    second->show();
    processEventsUntil([&] { return second->cardView() != nullptr; });
    // The newer page takes over; the older one is still alive but has let go of its cards and
    // header.
    EXPECT_EQ(first->cardView(), nullptr);
    EXPECT_EQ(first->header(), nullptr);
    // A page that has given way can still be resized or called. None of these calls may build its
    // view again or touch parts that are gone.
    first->resize(900, 600);
    first->rebuild();
    first->openMenu();
    EXPECT_EQ(first->cardView(), nullptr);
    // The old page goes last, and its end must not remove the entry of the page that replaced it.
    first.reset();
    EXPECT_EQ(PageControllerRegistry::instance().find<SubscriptionManagerController>(), &second->controller());
}

// Adds every region `watched` paints to `painted`.
class SubscriptionPaintRecorder : public QObject
{
public:
    // Watches from the moment it is made. The region is held by reference and has to outlive the
    // recorder.
    SubscriptionPaintRecorder(QWidget *watched, QRegion &painted)
        : painted_(painted)
    {
        watched->installEventFilter(this);
    }

protected:
    // Adds up the regions of the paint events and returns false, so the watched widget still gets
    // each event and paints as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    // A reference, so the test can empty the region between two steps without making a new
    // recorder.
    QRegion &painted_;
};

TEST_F(SubscriptionPageTest, AStopRedrawsItsCardAndTheHeaderAndKeepsTheOtherCards)
{
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    auto page = threeRenewingRows();
    // A guarded pointer turns null if the page deletes the view, so a rebuilt view cannot be
    // mistaken for the old one.
    QPointer<SubscriptionCardView> cards = cardsShown(*page, SubscriptionCardView::Mode::list, 3);
    ASSERT_TRUE(cards);
    // Lets pending work finish first, so the texts and the count taken below are those of a
    // settled view.
    QCoreApplication::processEvents();
    const QStringList first = cards->textsAt(0);
    const QStringList last = cards->textsAt(2);
    // A running count of cards drawn. The difference to this value tells how many were redrawn
    // later.
    const int built = cards->cardsBuilt();
    // The keyboard is on the card that is stopped.
    cards->setFocus();
    cards->setCurrentIndex(1);
    QPointer<QWidget> header = page->header();
    // Looks the label up at each call, so it also works if the header was built anew, and gives an
    // empty text if there is none.
    auto autoCount = [&] {
        auto *value = page->findChild<QLabel *>(QStringLiteral("SubscriptionAutoValue"));
        return value ? value->text() : QString();
    };
    EXPECT_EQ(autoCount(), QStringLiteral("3"));

    // What the view paints again: the stopped card alone, not its
    // neighbours laid out anew.
    QRegion repainted;
    // The view paints on its viewport, so that is the widget to watch.
    SubscriptionPaintRecorder recorder(cards->viewport(), repainted);
    QCoreApplication::processEvents();
    // Paints still due from the focus change have just been run and are thrown away here, so what
    // follows belongs to the stop alone.
    repainted = QRegion();

    // A copy of the row as it was before the stop. Its id is compared later, after the stored row
    // has changed.
    const AssetBean stopped = page->controller().availables.get().at(1);
    // The revision rises when the page has taken in a change, which gives the wait a sign even if
    // no widget is replaced.
    const int revision = page->shownRevision();
    // Called without the page, so the change has to reach it by way of the database.
    SubscriptionManagerController::stopRenewal(stopped, Clock::now());
    ASSERT_TRUE(processEventsUntil([&] { return page->shownRevision() != revision; }));
    // The page may know of the change before the screen does, so the paint is awaited separately.
    ASSERT_TRUE(processEventsUntil([&] { return !repainted.isEmpty(); }));
    QCoreApplication::processEvents();
    // The bounding rectangle of all paints must lie within the stopped card, with two points of
    // slack on each side. Painting two distant spots would widen it and be noticed.
    EXPECT_TRUE(cards->cardRect(1).adjusted(-2, -2, 2, 2).contains(repainted.boundingRect()))
        << repainted.boundingRect().y() << "+" << repainted.boundingRect().height();
    EXPECT_FALSE(repainted.intersects(cards->cardRect(0)));
    EXPECT_FALSE(repainted.intersects(cards->cardRect(2)));
    EXPECT_EQ(autoCount(), QStringLiteral("2")) << "the header counts the stop";
    // The same header object as before: its labels were given new texts, not replaced.
    EXPECT_EQ(page->header(), header.data()) << "the figures change in place";
    ASSERT_EQ(page->cardView(), cards.data()) << "the view stays";
    ASSERT_EQ(cards->count(), 3);
    // One more than before the stop, so the two other cards were neither drawn again nor drawn
    // twice.
    EXPECT_EQ(cards->cardsBuilt(), built + 1) << "only the stopped card is drawn again";
    EXPECT_EQ(cards->textsAt(0), first);
    EXPECT_EQ(cards->textsAt(2), last);
    // The order is unchanged, so index 1 is still the stopped row, now with its stop date.
    EXPECT_EQ(cards->rowAt(1).aid, stopped.aid);
    EXPECT_TRUE(SubscriptionFigures::extraOf(cards->rowAt(1)).stopDate().has_value());
    EXPECT_TRUE(cards->hasFocus());
    EXPECT_EQ(cards->currentIndex(), 1) << "the keyboard stays on the stopped card";
    // The redrawn card opens the stored row, not the one drawn before the stop.
    std::optional<AssetBean> opened;
    // Keeps the whole row and not just its name, because the check is about the content handed to
    // the detail page.
    SubscriptionPageHooks::instance().openDetail = [&](QWidget *, const AssetBean &row) { opened = row; };
    QTest::keyClick(cards, Qt::Key_Return);
    SubscriptionPageHooks::instance().openDetail = {};
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->aid, stopped.aid);
    EXPECT_TRUE(opened->extra.value_or(QString()).contains(QStringLiteral("stopDate")));

    // The tiles of the grid are redrawn one by one as well.
    page->controller().viewType.set(2);
    QPointer<SubscriptionCardView> tiles = cardsShown(*page, SubscriptionCardView::Mode::grid, 3);
    ASSERT_TRUE(tiles);
    // The grid is a view of its own with its own count, so it needs a new baseline.
    const int tilesBuilt = tiles->cardsBuilt();
    const int gridRevision = page->shownRevision();
    // Now the first row is stopped, which takes the count of renewing rows from 2 to 1.
    SubscriptionManagerController::stopRenewal(page->controller().availables.get().at(0), Clock::now());
    ASSERT_TRUE(processEventsUntil([&] { return page->shownRevision() != gridRevision; }));
    EXPECT_EQ(page->cardView(), tiles.data());
    EXPECT_EQ(tiles->cardsBuilt(), tilesBuilt + 1);
    EXPECT_EQ(autoCount(), QStringLiteral("1"));

    // A new row changes the places: the page is built again.
    store(subscriptionRow(R"({"type":1})"));
    ASSERT_NE(cardsShown(*page, SubscriptionCardView::Mode::grid, 4), nullptr);
    // The old view is either deleted already, which leaves the pointer null, or at least no longer
    // visible.
    EXPECT_FALSE(tiles && tiles->isVisible());
}

TEST_F(SubscriptionPageTest, TheKeyboardWalksTheCardsAndTheirActions)
{
    // Keeps the states of the cards from depending on the day of the run.
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    // One card a row.
    auto page = threeRenewingRows(500);
    SubscriptionCardView *cards = cardsShown(*page, SubscriptionCardView::Mode::list, 3);
    ASSERT_NE(cards, nullptr);
    // The steps below rely on one column, where a neighbour to the right is the next card.
    ASSERT_EQ(cards->columns(), 1);
    EXPECT_EQ(cards->accessibleNameAt(0), QStringLiteral("row 0"));
    EXPECT_TRUE(cards->actionRects(0).isEmpty()) << "the actions hide until the card is reached";

    // Tab: the first card, then its three round buttons, then the next card.
    cards->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(cards->currentIndex(), 0);
    EXPECT_EQ(cards->accessibleName(), QStringLiteral("row 0"));
    ASSERT_EQ(cards->actionRects(0).size(), 3);
    // The buttons slide in within the view, so even the last one can be reached and clicked.
    EXPECT_TRUE(cards->rect().contains(cards->actionRects(0).last()));
    // An action of -1 stands for the card itself. Tab goes through buttons 0, 1 and 2 of a card
    // and then on to the next one; Backtab returns to the last button of the card before. Arrows
    // leave the buttons and go from card to card: Right counts as the next card in a single
    // column, and Down on the last card stays there.
    const struct
    {
        int key;
        int index;
        int action;
    } steps[] = {{Qt::Key_Tab, 0, 0},    {Qt::Key_Tab, 0, 1},     {Qt::Key_Tab, 0, 2},
                 {Qt::Key_Tab, 1, -1},   {Qt::Key_Backtab, 0, 2}, {Qt::Key_Down, 1, -1},
                 {Qt::Key_Right, 2, -1}, {Qt::Key_Down, 2, -1},   {Qt::Key_Up, 1, -1}};
    for (const auto &step : steps) {
        QTest::keyClick(cards, Qt::Key(step.key));
        EXPECT_EQ(cards->currentIndex(), step.index) << step.key;
        EXPECT_EQ(cards->currentAction(), step.action) << step.key;
    }
    EXPECT_EQ(cards->accessibleName(), QStringLiteral("row 1"));
    // The buttons follow the keyboard: they close on the card that was left and open on the one
    // reached.
    EXPECT_TRUE(cards->actionRects(0).isEmpty());
    EXPECT_EQ(cards->actionRects(1).size(), 3);

    // Ctrl+Down moves the card in the custom order and it keeps the keyboard.
    const qint64 moved = *cards->rowAt(1).aid;
    QTest::keyClick(cards, Qt::Key_Down, Qt::ControlModifier);
    // Waits for the id at its new place, which is the sign that the new order has been stored and
    // read back.
    ASSERT_TRUE(processEventsUntil(
        [&] { return page->cardView() && page->cardView()->count() == 3 && page->cardView()->rowAt(2).aid == moved; }));
    // The page may have built a new view for the new order, so the old pointer is not used any
    // further.
    cards = page->cardView();
    EXPECT_TRUE(cards->hasFocus());
    EXPECT_EQ(cards->currentIndex(), 2);

    // Past the last stop Tab leaves the view.
    QTest::keyClick(cards, Qt::Key_Tab);
    // Three steps reach the last of the three buttons; the card at index 2 is the last one, so a
    // fourth step has nowhere to go inside the view.
    QTest::keyClick(cards, Qt::Key_Tab);
    QTest::keyClick(cards, Qt::Key_Tab);
    EXPECT_EQ(cards->currentAction(), 2);
    QTest::keyClick(cards, Qt::Key_Tab);
    EXPECT_FALSE(cards->hasFocus());
}

// The keys and the menu over actions that record what ran.
TEST(SubscriptionCardViewTest, DeleteSpaceAndTheMenuRunTheCardsActions)
{
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    QStringList ran;
    SubscriptionCardView::Callbacks callbacks;
    // Supplies two actions per row. Name and row are captured by value, because an action is run
    // long after this function and its loop have ended.
    callbacks.actionsOf = [&](const AssetBean &row) {
        QList<SwipeCellAction> actions;
        for (const QString &name : {QStringLiteral("delete"), QStringLiteral("archive")}) {
            SwipeCellAction action;
            action.label = name;
            action.color = QColor(Qt::red);
            action.onPress = [&ran, name, row] { ran.append(name + QLatin1Char(' ') + row.name); };
            actions.append(action);
        }
        return actions;
    };
    // Writes to the same list as the actions, so one comparison shows both what ran and in which
    // order.
    callbacks.onTap = [&](const AssetBean &row) { ran.append(QStringLiteral("open ") + row.name); };
    QWidget window;
    window.resize(700, 400);
    auto *view = new SubscriptionCardView(SubscriptionCardView::Mode::list, callbacks, &window);
    QList<AssetBean> rows;
    for (const char *name : {"a", "b"}) {
        AssetBean row = subscriptionRow(R"({"type":1})");
        // Ids start at 1 and follow the position, as no database hands them out here.
        row.aid = rows.size() + 1;
        row.name = QString::fromLatin1(name);
        rows.append(row);
    }
    // One card a row below 600.
    view->setRows(rows, Clock::now(), 500);
    view->setGeometry(8, 0, 500, view->height());
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Two cards of 70 with one gap of 8 make 148.
    EXPECT_EQ(view->height(), 2 * 70 + 8);
    // The order of the texts on a card: name, price, start date, status. Assistive tools and the
    // tests rely on the name being first.
    EXPECT_EQ(view->textsAt(1),
              (QStringList {QStringLiteral("b"), QStringLiteral("¥10.00"), QStringLiteral("2025-04-01"),
                            QStringLiteral("永久有效")}));

    view->setFocus(Qt::TabFocusReason);
    // Delete runs the delete action of "a" without its buttons being visited. Down goes to "b",
    // where Space on the card itself opens it. Two Tabs lead to the second button, archive, and
    // now Space runs that button instead.
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClick(view, Qt::Key_Space);
    // Enter on a button opens the card, as it did on a row's own button.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(ran,
              (QStringList {QStringLiteral("delete a"), QStringLiteral("open b"), QStringLiteral("archive b"),
                            QStringLiteral("open b")}));

    // The menu key opens the card's actions as a menu at the card.
    ran.clear();
    view->setCurrentIndex(0);
    QTest::keyClick(view, Qt::Key_Menu);
    PullDownMenu *menu = nullptr;
    // The menu may be a window of its own or a child of the test window, so both are searched. It
    // counts as ready once it is visible with both entries.
    ASSERT_TRUE(processEventsUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<PullDownMenu *>(top); shown && shown->isVisible())
                menu = shown;
        if (!menu)
            menu = window.findChild<PullDownMenu *>();
        return menu && menu->isVisible() && menu->entries().size() == 2;
    }));
    // Card and menu have different parents, so both rectangles are turned into screen coordinates
    // before they are compared.
    const QRect card(view->mapToGlobal(view->cardRect(0).topLeft()), view->cardRect(0).size());
    const QRect shown(menu->mapToGlobal(menu->cardRect().topLeft()), menu->cardRect().size());
    // The menu may open below the card or above it, so the nearer of the two edges counts.
    EXPECT_LT(std::min(std::abs(shown.top() - card.bottom()), std::abs(shown.bottom() - card.top())), 40)
        << "the menu opens at the card, not at the whole list";
    // The entries keep the order of the actions, which makes the second one archive.
    auto *archive = qobject_cast<PullDownMenuCustomItem *>(menu->entries().at(1));
    ASSERT_NE(archive, nullptr);
    QTest::mouseClick(archive->tapArea(), Qt::LeftButton);
    // The action need not have run when the click returns, so its trace is awaited.
    processEventsUntil([&] { return !ran.isEmpty(); });
    EXPECT_EQ(ran, QStringList {QStringLiteral("archive a")});
}

// The cards as a list view of several columns: the arrows, Home and End, the
// pointer over one card, what assistive tools read, and a changed row that
// patches its card alone.
TEST(SubscriptionCardViewTest, ColumnsOfCardsWalkNameAndPatchOneByOne)
{
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    QStringList opened;
    SubscriptionCardView::Callbacks callbacks;
    callbacks.onTap = [&](const AssetBean &row) { opened.append(row.name); };
    QWidget window;
    // Leaves 8 points on either side of the 1000 given to the cards.
    window.resize(1016, 600);
    auto *view = new SubscriptionCardView(SubscriptionCardView::Mode::list, callbacks, &window);
    // Something after the view that can take the focus, so that Tab has a place to go at the end.
    auto *after = new QPushButton(QStringLiteral("after"), &window);
    after->move(0, 500);
    QList<AssetBean> rows;
    for (const char *name : {"a", "b", "c", "d", "e"}) {
        AssetBean row = subscriptionRow(R"({"type":1})");
        row.aid = rows.size() + 1;
        row.name = QString::fromLatin1(name);
        rows.append(row);
    }
    // By the layout rule for lists, 1000 points give three columns: a, b, c in the first line and
    // d, e in the second.
    view->setRows(rows, Clock::now(), 1000);
    view->setGeometry(8, 0, 1000, view->height());
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int columns = view->columns();
    // At least two columns are needed to go sideways, and fewer than five so that a second line
    // exists.
    ASSERT_GE(columns, 2);
    ASSERT_LT(columns, 5);
    // The cards of a line share its top and a line starts at the left edge.
    EXPECT_EQ(view->cardRect(columns - 1).top(), 0);
    EXPECT_EQ(view->cardRect(columns).left(), 0);
    EXPECT_GT(view->cardRect(columns).top(), view->cardRect(0).bottom());
    // QRect::right() is the last column inside the rectangle, hence the width less one: the cards
    // fill the line up to the edge.
    EXPECT_EQ(view->cardRect(columns - 1).right(), view->width() - 1);

    view->setFocus(Qt::TabFocusReason);
    // With three columns this goes to 4, 0, 1, 4, 1, 0 and 3: up and down move by a whole line,
    // left and right by one card.
    const struct
    {
        int key;
        int index;
    } steps[] = {{Qt::Key_End, 4}, {Qt::Key_Home, 0}, {Qt::Key_Right, 1},     {Qt::Key_Down, 1 + columns},
                 {Qt::Key_Up, 1},  {Qt::Key_Left, 0}, {Qt::Key_Down, columns}};
    for (const auto &step : steps) {
        QTest::keyClick(view, Qt::Key(step.key));
        EXPECT_EQ(view->currentIndex(), step.index) << step.key;
    }
    // The Enter of the number pad works like Return, and Space does the same on a card. Both hit
    // the card the last step ended on.
    QTest::keyClick(view, Qt::Key_Enter);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(opened, (QStringList {rows.at(columns).name, rows.at(columns).name}));

    // A click opens the card under it, the gap between two opens nothing.
    opened.clear();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cardRect(3).center());
    // The gap is 8 wide, so 4 past the right edge lies in its middle.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(view->cardRect(0).right() + 4, view->cardRect(0).center().y()));
    EXPECT_EQ(opened, QStringList {QStringLiteral("d")});
    // The click on a card also moved the current index there, and the click into the gap left it
    // alone.
    EXPECT_EQ(view->currentIndex(), 3);

    // The pointer marks the card under it alone.
    QTest::mouseMove(view->viewport(), view->cardRect(2).center());
    EXPECT_EQ(view->hoveredRow(), 2);
    QTest::mouseMove(view->viewport(), view->cardRect(4).center());
    EXPECT_EQ(view->hoveredRow(), 4);
    // The mark has to go away in a gap, and not stay on the card the pointer came from.
    QTest::mouseMove(view->viewport(), QPoint(view->cardRect(0).right() + 4, 10));
    EXPECT_EQ(view->hoveredRow(), -1);

    // Each card is an item named by its subscription, described by its texts.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(list, nullptr);
    // Five children, one for each row and none for the lines or gaps.
    ASSERT_EQ(list->childCount(), 5);
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("c"));
    EXPECT_EQ(list->child(2)->text(QAccessible::Description), view->textsAt(2).join(QLatin1Char(' ')));

    // A renamed row changes its card alone, and the model keeps its rows.
    QSignalSpy changed(&view->cards(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&view->cards(), &QAbstractItemModel::modelReset);
    const int built = view->cardsBuilt();
    rows[2].name = QStringLiteral("renamed");
    // Returns how many cards were changed: the other four rows are equal to what the view holds
    // and are skipped.
    EXPECT_EQ(view->updateRows(rows, Clock::now()), 1);
    ASSERT_EQ(changed.size(), 1);
    // First and last index of the announced range are the same row.
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 2);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(view->cardsBuilt(), built + 1);
    EXPECT_EQ(view->textsAt(2).first(), QStringLiteral("renamed"));
    // The accessible item obtained earlier still works and reads the new name.
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("renamed"));

    // Tab walks on past the last card and leaves the view.
    view->setCurrentIndex(4);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_FALSE(view->hasFocus());
}

TEST_F(SubscriptionPageTest, APointerOpensACardRunsItsButtonsAndASwipeOnlyReveals)
{
    const ScopedFixedClock clock(pageAt(2025, 5, 20, 12));
    auto page = threeRenewingRows();
    SubscriptionCardView *cards = cardsShown(*page, SubscriptionCardView::Mode::list, 3);
    ASSERT_NE(cards, nullptr);
    QList<QString> opened;
    // Collects the names in order of opening, so both the number and the targets of the clicks can
    // be checked.
    SubscriptionPageHooks::instance().openDetail = [&](QWidget *, const AssetBean &row) { opened.append(row.name); };

    const QRect second = cards->cardRect(1);
    // A quarter of the width left of the centre, well away from the end where the buttons slide
    // out.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, second.center() - QPoint(second.width() / 4, 0));
    EXPECT_EQ(opened, QList<QString> {QStringLiteral("row 1")});
    // Over the price, where the delete button would slide out, a click on
    // each card only opens it, a second click too.
    for (int round = 0; round < 2; ++round) {
        for (int row = 0; row < 3; ++row) {
            const QRect card = cards->cardRect(row);
            QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, QPoint(card.right() - 30, card.center().y()));
            EXPECT_TRUE(cards->actionRects(row).isEmpty()) << row;
            EXPECT_EQ(opened.last(), cards->rowAt(row).name) << row;
        }
    }
    // One click before the loops and two rounds of three cards.
    EXPECT_EQ(opened.size(), 7);
    // Cut back to one entry, so that a size of 1 below means nothing else was opened.
    opened = {QStringLiteral("row 1")};

    // A press dragged 24 points to the left shows the buttons and opens nothing.
    const QPoint from = cards->cardRect(2).center();
    QTest::mousePress(cards->viewport(), Qt::LeftButton, {}, from);
    // The move is made by hand so that it carries the left button as held down, which marks it as
    // a drag. It goes 30 to the left, past the 24 that are needed.
    QMouseEvent drag(QEvent::MouseMove, QPointF(from - QPoint(30, 0)),
                     cards->mapToGlobal(QPointF(from - QPoint(30, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cards->viewport(), &drag);
    QTest::mouseRelease(cards->viewport(), Qt::LeftButton, {}, from - QPoint(30, 0));
    // The release after a drag does not count as a tap.
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(cards->actionRects(2).size(), 3);
    // The face gives way: its end, with the price, lies before the buttons.
    EXPECT_LE(cards->cardRect(2).right() - cards->faceSlide(2), cards->actionRects(2).first().left());

    // The archive button of that card archives it.
    const qint64 archived = *cards->rowAt(2).aid;
    // The middle one of the three buttons.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->actionRects(2).at(1).center());
    EXPECT_EQ(opened.size(), 1) << "a button is no tap on the card";
    // The archiving goes through the database, so the controller's list follows a little later.
    ASSERT_TRUE(processEventsUntil([&] { return page->controller().archiveds.get().size() == 1; }));
    EXPECT_EQ(page->controller().archiveds.get().first().aid, archived);
    // The card has left the list as well, which leaves two for the grid.
    ASSERT_NE(cardsShown(*page, SubscriptionCardView::Mode::list, 2), nullptr);

    // A tile opens on a click, Enter and Space.
    page->controller().viewType.set(2);
    SubscriptionCardView *tiles = cardsShown(*page, SubscriptionCardView::Mode::grid, 2);
    ASSERT_NE(tiles, nullptr);
    // Tiles offer no buttons, so Space on a tile can only open it.
    EXPECT_TRUE(tiles->actionsAt(0).isEmpty());
    opened.clear();
    QTest::mouseClick(tiles->viewport(), Qt::LeftButton, {}, tiles->cardRect(1).center());
    tiles->setFocus();
    tiles->setCurrentIndex(0);
    QTest::keyClick(tiles, Qt::Key_Return);
    QTest::keyClick(tiles, Qt::Key_Space);
    // Taken out before the comparison, since the lambda refers to the local list.
    SubscriptionPageHooks::instance().openDetail = {};
    // The click opens tile 1; Return and Space both open tile 0, which was made current in
    // between.
    EXPECT_EQ(opened, (QList<QString> {tiles->rowAt(1).name, tiles->rowAt(0).name, tiles->rowAt(0).name}));
}

} // namespace
