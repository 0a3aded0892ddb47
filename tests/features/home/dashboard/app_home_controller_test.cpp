// The dashboard controller on a real database: which cards a book shows,
// the bill list card objects kept by tag across loads, the page's own book,
// the debounced reloads and the pull-to-sync guard.
#include "features/home/dashboard/app_home_controller.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/toast.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

// Each string is one JSON object; bookWithLayout adds the brackets and commas that make an array
// of them. kBills7 and kBillsAll differ only in param_date_key, so a difference between their
// cards comes from the range.
const QString kBills7 = QStringLiteral(R"({"type":"CardType.bills","shape":"CardShape.list","params":{)"
                                       R"("param_date_key":"TimeEnum.nearly7"}})");
const QString kBillsAll = QStringLiteral(R"({"type":"CardType.bills","shape":"CardShape.list","params":{)"
                                         R"("param_date_key":"TimeEnum.all"}})");
const QString kCash = QStringLiteral(R"({"type":"CardType.cash","shape":"CardShape.square4"})");

BillBookBean bookWithLayout(qint64 bid, const QStringList &cards, std::optional<QString> sBid = std::nullopt)
{
    // An empty card list leaves extend1 as makeBook set it, so {} stands for a book without a
    // layout, not for a layout of "[]".
    BillBookBean book = makeBook(bid, sBid);
    if (!cards.isEmpty())
        book.extend1 = QLatin1Char('[') + cards.join(QLatin1Char(',')) + QLatin1Char(']');
    return book;
}

QList<CardType> typesOf(const QList<HomeCardBean> &cards)
{
    // Order and duplicates are kept, so comparing the result checks the sequence of cards as well
    // as their kinds.
    QList<CardType> types;
    for (const HomeCardBean &card : cards)
        types.append(card.type);
    return types;
}

class AppHomeControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HomeRegistryInit::initialize();
        DataCenter::instance().currentBookId().set(1);
    }
    void TearDown() override
    {
        // FailedLoadKeepsTheCards empties the shared registry; filling it again here keeps that
        // from reaching later tests.
        HomeRegistryInit::initialize();
        ManagerDatabaseTest::TearDown();
    }

    static void setBooks(const QList<BillBookBean> &books) { BookManager::instance().setBookListForTest(books); }

    // As a fixture member it is built before SetUp and destroyed after TearDown, so both run on
    // the fixed time. Tests that need a later moment call Clock::setFixed.
    const ScopedFixedClock clock {QDateTime(QDate(2024, 3, 20), QTime(10, 0))};
};

} // namespace

TEST_F(AppHomeControllerTest, BooksWithoutLayoutShowTheDefaultCards)
{
    const QList<CardType> defaults {CardType::book3, CardType::budget, CardType::bills};
    setBooks({bookWithLayout(1, {}), bookWithLayout(2, {}, QStringLiteral("s-2"))});
    // Book 9 is not in the list: an unknown book gets the default cards too, and its bill list
    // still filters by the id the controller was given.
    for (const qint64 bid : {1, 2, 9}) {
        AppHomeController controller(bid);
        EXPECT_EQ(typesOf(controller.cards.get()), defaults) << bid;
        ASSERT_EQ(controller.billListCards().size(), 1u);
        EXPECT_EQ(controller.billListCards().front()->repository()->filter().bids, QList<qint64> {bid});
    }
}

// The first load already shows the page's own book, not the current one.
TEST_F(AppHomeControllerTest, FirstLoadUsesThePagesBook)
{
    setBooks({bookWithLayout(1, {kBills7}), bookWithLayout(2, {kCash}), makeBook(3)});
    AppHomeController other(2);
    EXPECT_EQ(other.bid.get(), 2);
    EXPECT_EQ(typesOf(other.cards.get()), QList<CardType> {CardType::cash});
    EXPECT_TRUE(other.billListCards().empty());

    // Without an id the controller takes the current book, which SetUp set to 1.
    AppHomeController current(std::nullopt);
    EXPECT_EQ(current.bid.get(), 1);
    EXPECT_EQ(typesOf(current.cards.get()), QList<CardType> {CardType::bills});

    // Two dashboards keep their own state: only the one of the current book
    // follows it.
    DataCenter::instance().currentBookId().set(3);
    EXPECT_EQ(current.bid.get(), 3);
    EXPECT_EQ(other.bid.get(), 2);
    EXPECT_NE(current.debounceKey(), other.debounceKey());
}

TEST_F(AppHomeControllerTest, BillListObjectsFollowTheirTags)
{
    // The same card twice gives two objects under one tag, so reuse by tag has to pair them by
    // position as well and must not fold them into one.
    setBooks({bookWithLayout(1, {kBills7, kCash, kBills7})});
    AppHomeController controller(1);
    ASSERT_EQ(controller.billListCards().size(), 2u);
    const BillListCard *first = controller.billListCards().at(0).get();
    const BillListCard *second = controller.billListCards().at(1).get();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->tag(), second->tag());

    controller.loadData();
    ASSERT_EQ(controller.billListCards().size(), 2u);
    EXPECT_EQ(controller.billListCards().at(0).get(), first);
    EXPECT_EQ(controller.billListCards().at(1).get(), second);

    // A changed range is another card: a new object, the old ones released.
    setBooks({bookWithLayout(1, {kBillsAll})});
    controller.loadData();
    ASSERT_EQ(controller.billListCards().size(), 1u);
    const BillListCard *all = controller.billListCards().front().get();
    // From here on first and second serve only as addresses to compare; they must not be
    // dereferenced once their cards have left the layout.
    EXPECT_NE(all, first);
    EXPECT_NE(all, second);
    EXPECT_FALSE(all->repository()->filter().range.start.has_value());

    setBooks({bookWithLayout(1, {kCash})});
    controller.loadData();
    EXPECT_TRUE(controller.billListCards().empty());
}

TEST_F(AppHomeControllerTest, NewDayMovesRollingRangesOnly)
{
    setBooks({bookWithLayout(1, {kBills7, kBillsAll})});
    AppHomeController controller(1);
    BillRepository *rolling = controller.billListCards().at(0)->repository();
    BillRepository *all = controller.billListCards().at(1)->repository();
    // Seven days back from 20 March, at midnight: 13 March 00:00.
    EXPECT_EQ(rolling->filter().range.start, QDateTime(QDate(2024, 3, 13), QTime(0, 0)));

    // Only the day changes, not the layout, so the card keeps its repository and the range moves
    // inside it. The start goes to 14 March and the end to 22 March 00:00, the midnight that
    // closes the 21st.
    Clock::setFixed(QDateTime(QDate(2024, 3, 21), QTime(0, 5)));
    controller.loadData();
    EXPECT_EQ(controller.billListCards().at(0)->repository(), rolling);
    EXPECT_EQ(rolling->filter().range.start, QDateTime(QDate(2024, 3, 14), QTime(0, 0)));
    EXPECT_EQ(rolling->filter().range.end, QDateTime(QDate(2024, 3, 22), QTime(0, 0)));
    EXPECT_FALSE(all->filter().range.start.has_value());
}

TEST_F(AppHomeControllerTest, BurstsOfChangesLoadOnce)
{
    // The debounce runs on test time and expires only through advance().
    ScopedManualTimers timers;
    setBooks({bookWithLayout(1, {kCash})});
    AppHomeController controller(1);
    int loads = 0;
    controller.cards.listen(&controller, [&loads](const QList<HomeCardBean> &) { ++loads; });
    for (int change = 0; change < 5; ++change) {
        // The extra book has a new id each round (10 to 14), so every list differs while the
        // layout of book 1 stays the same.
        setBooks({bookWithLayout(1, {kCash}), makeBook(10 + change)});
        timers.advance(100);
    }
    EXPECT_EQ(loads, 0);
    // 300 ms after the last change.
    timers.advance(199);
    EXPECT_EQ(loads, 0);
    timers.advance(1);
    // The counter sees notifications of cards, not loads themselves, so the total after the burst
    // becomes the base for the checks below.
    EXPECT_GE(loads, 1);
    const int afterBurst = loads;
    timers.advance(1000);
    EXPECT_EQ(loads, afterBurst);

    AppEventBus::instance().post(EventNewDay {});
    // The event has to arrive before time moves on; a wait started after the advance would not
    // expire in it.
    drainEvents();
    timers.advance(300);
    EXPECT_GT(loads, afterBurst);
}

TEST_F(AppHomeControllerTest, FailedLoadKeepsTheCards)
{
    setBooks({bookWithLayout(1, {kBills7, kCash})});
    AppHomeController controller(1);
    const QList<HomeCardBean> before = controller.cards.get();
    // Cleared only after the controller has built its cards, so the next load is the one that
    // fails. The new layout differs from the old, so a load that went through would show in the
    // comparison.
    cardRegistry().clear();
    setBooks({bookWithLayout(1, {kBillsAll})});
    controller.loadData();
    EXPECT_EQ(controller.cards.get(), before);
}

TEST_F(AppHomeControllerTest, PullToSyncGuard)
{
    RecordingToasts toasts;
    setToastPresenter(&toasts);
    int syncs = 0;
    // The action is one static slot shared by the controllers. The lambda holds syncs by
    // reference, so it must be replaced before this test returns.
    AppHomeController::syncAction() = [&syncs]() -> QCoro::Task<> {
        ++syncs;
        co_return;
    };
    setBooks({bookWithLayout(1, {kCash})});
    AppHomeController controller(1);
    awaitTask(controller.startSync());
    // The clock has not moved since the first pull, so this one is dropped without a toast; one
    // second later a pull runs again.
    awaitTask(controller.startSync());
    EXPECT_EQ(syncs, 1);
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(10, 0, 1)));
    awaitTask(controller.startSync());
    EXPECT_EQ(syncs, 2);
    EXPECT_TRUE(toasts.messages.isEmpty());

    ProfileBean profile = DataCenter::instance().profile().get();
    profile.ext_setting.pullSync = false;
    DataCenter::instance().profile().replace(profile);
    // Four seconds after the last sync, the interval guard cannot be what stops these pulls. Both
    // show the toast although they share one instant, so the disabled notice is not held back by
    // the interval.
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(10, 0, 5)));
    awaitTask(controller.startSync());
    awaitTask(controller.startSync());
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(toasts.messages, QStringList(2, QStringLiteral("下拉同步功能已禁用")));

    // Without a synchronisation to run, the pull says so instead of passing
    // for a sync.
    AppHomeController::syncAction() = {};
    profile.ext_setting.pullSync = true;
    DataCenter::instance().profile().replace(profile);
    toasts.messages.clear();
    awaitTask(controller.startSync());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("暂不支持此功能")});
    // The presenter points at a local object and has to be unset before that goes out of scope.
    setToastPresenter(nullptr);
}
