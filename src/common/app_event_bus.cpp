/*
 * Delivers events in two steps: postErased picks the matching subscription ids at the time of the
 * post, and deliver looks each one up again when the queued call runs on the thread the bus lives
 * in. Ids rise with every subscription and key an ordered map, so listeners are called in the
 * order they subscribed.
 */
#include "common/app_event_bus.h"

#include "common/errors.h"
#include "common/file_logger.h"

#include <QCoreApplication>

AppEventBus &AppEventBus::instance()
{
    static AppEventBus *bus = new AppEventBus();
    return *bus;
}

AppEventBus::AppEventBus()
{
    // Queued calls run on the thread of the receiving object, so a bus first used on a worker
    // thread still delivers on the application's thread.
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

AppEventBus::SubscriptionId AppEventBus::listenAll(const QObject *context,
                                                   std::function<void(const AnyEvent &)> handler)
{
    return subscribe(std::nullopt, context, std::move(handler));
}

AppEventBus::SubscriptionId AppEventBus::subscribe(std::optional<std::type_index> type, const QObject *context,
                                                   std::function<void(const AnyEvent &)> handler)
{
    const SubscriptionId id = nextId_++;
    subscriptions_.emplace(id, Subscription {type, std::move(handler)});
    // If the subscription was cancelled by hand before, the erase for its id finds nothing and has
    // no effect.
    if (context)
        connect(context, &QObject::destroyed, this, [this, id] { cancel(id); });
    return id;
}

void AppEventBus::cancel(SubscriptionId id)
{
    subscriptions_.erase(id);
}

bool AppEventBus::isSubscribed(SubscriptionId id) const
{
    return subscriptions_.count(id) != 0;
}

void AppEventBus::postErased(std::type_index type, std::shared_ptr<const void> payload)
{
    std::vector<SubscriptionId> recipients;
    for (const auto &[id, subscription] : subscriptions_) {
        if (!subscription.type || *subscription.type == type)
            recipients.push_back(id);
    }
    if (recipients.empty())
        return; // nobody listens: the event is lost, as for any bus without replay
    AnyEvent event {type, std::move(payload)};
    // Queued even when the poster is on the same thread, so no handler runs inside post. The
    // captured event shares ownership of the payload and keeps it alive until delivery.
    QMetaObject::invokeMethod(
        this, [this, event = std::move(event), recipients = std::move(recipients)] { deliver(event, recipients); },
        Qt::QueuedConnection);
}

void AppEventBus::deliver(const AnyEvent &event, const std::vector<SubscriptionId> &recipients)
{
    for (const SubscriptionId id : recipients) {
        // Looked up afresh on each round, because an earlier handler may have changed the map.
        const auto it = subscriptions_.find(id);
        if (it == subscriptions_.end())
            continue; // cancelled after the post
        // A copy: the handler may cancel its own subscription.
        const auto handler = it->second.handler;
        // A listener that throws a std::exception does not keep the event from the remaining
        // recipients.
        try {
            handler(event);
        } catch (const std::exception &error) {
            logError(QStringLiteral("An event listener failed"), error);
        }
    }
}
