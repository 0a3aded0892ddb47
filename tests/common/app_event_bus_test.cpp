/*
 * Checks how the application's event bus delivers: posting only queues an event, and drainEvents
 * runs the listeners. The bus is a singleton shared by the tests, so subscriptions are tied to a
 * local QObject or cancelled by id, and end before the variables they capture are used again
 * elsewhere. The last test needs no bus and covers how bill events tell broad changes from precise
 * ones.
 */
#include "common/app_event_bus.h"
#include "common/app_events.h"

#include "support/test_environment.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace {
// An event type known only to this test, which shows that any plain struct can be posted without
// being registered.
struct BookSwitched
{
    qint64 bookId = 0;
};
} // namespace

TEST(AppEventBusTest, DeliveryIsLaterAndOnlyToListenersOfTheType)
{
    AppEventBus &bus = AppEventBus::instance();
    QObject page;
    QList<BillChange> kinds;
    int cashLoaded = 0;
    bus.listen<EventBill>(&page, [&](const EventBill &event) { kinds.append(event.kind); });
    bus.listen<EventCashLoaded>(&page, [&](const EventCashLoaded &) { ++cashLoaded; });

    bus.post(EventBill {BillChange::created, {7}});
    bus.post(EventCashLoaded {});
    bus.post(BookSwitched {3});
    bus.post(EventBill {BillChange::broad, {}});
    // The poster goes on before any listener runs.
    EXPECT_TRUE(kinds.isEmpty());

    drainEvents();
    EXPECT_EQ(kinds, (QList<BillChange> {BillChange::created, BillChange::broad}));
    EXPECT_EQ(cashLoaded, 1);
}

TEST(AppEventBusTest, EventsBeforeSubscribingAreLostAndAnyListenerSeesAll)
{
    AppEventBus &bus = AppEventBus::instance();
    // Still undelivered when the listeners below subscribe, yet it must reach neither of them.
    bus.post(EventLogin {});
    QObject page;
    QList<qint64> books;
    int everything = 0;
    bus.listen<BookSwitched>(&page, [&](const BookSwitched &event) { books.append(event.bookId); });
    bus.listenAll(&page, [&](const AnyEvent &event) {
        ++everything;
        // as returns null for an event of another type, so BookSwitched passes by and only the
        // like event is examined.
        if (const auto *like = event.as<EventThemeShareLike>()) {
            EXPECT_EQ(like->likeCount, 9);
        }
    });
    drainEvents();
    EXPECT_EQ(everything, 0);

    bus.post(BookSwitched {5});
    bus.post(EventThemeShareLike {1, 9, true});
    drainEvents();
    EXPECT_EQ(books, (QList<qint64> {5}));
    EXPECT_EQ(everything, 2);
}

TEST(AppEventBusTest, CancellingStopsOnlyThatListenerEvenForQueuedEvents)
{
    AppEventBus &bus = AppEventBus::instance();
    int first = 0;
    int second = 0;
    // Without an owner object no destruction ends this subscription; only the returned id can.
    const auto firstId = bus.listen<EventNewDay>(nullptr, [&](const EventNewDay &) { ++first; });
    auto page = std::make_unique<QObject>();
    bus.listen<EventNewDay>(page.get(), [&](const EventNewDay &) { ++second; });

    bus.post(EventNewDay {});
    // The event is already queued here. Cancelling must still suppress it, so the subscription has
    // to be checked at delivery and not only when posting.
    bus.cancel(firstId);
    drainEvents();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    // A closed page cancels its subscription by being destroyed.
    page.reset();
    bus.post(EventNewDay {});
    drainEvents();
    EXPECT_EQ(second, 1);
}

TEST(AppEventBusTest, FailingListenerDoesNotStopTheOthers)
{
    AppEventBus &bus = AppEventBus::instance();
    QObject page;
    int reached = 0;
    // Registered before the counting listener, so an exception that ended the delivery loop would
    // leave reached at 0.
    bus.listen<EventDBReopened>(&page, [](const EventDBReopened &) { throw std::runtime_error("listener broke"); });
    bus.listen<EventDBReopened>(&page, [&](const EventDBReopened &) { ++reached; });
    bus.post(EventDBReopened {});
    drainEvents();
    EXPECT_EQ(reached, 1);
}

TEST(AppEventBusTest, CreatedWithoutIdsCountsAsBroad)
{
    EXPECT_TRUE((EventBill {BillChange::created, {}}).isBroad());
    EXPECT_TRUE((EventBill {BillChange::broad, {}}).isBroad());
    EXPECT_FALSE((EventBill {BillChange::created, {1}}).isBroad());
    // Missing ids make a creation broad, but not a deletion.
    EXPECT_FALSE((EventBill {BillChange::deleted, {}}).isBroad());
}
