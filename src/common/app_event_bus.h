#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

// One event as a listener of every type sees it.
struct AnyEvent
{
    std::type_index type;
    std::shared_ptr<const void> payload;

    template<class E> const E *as() const
    {
        return type == std::type_index(typeid(E)) ? static_cast<const E *>(payload.get()) : nullptr;
    }
};

// The in-process publish-and-subscribe channel for application events. Any
// value can travel on it (events are plain records; a switched book travels
// as its record). Posting returns at once; delivery runs later on the main
// loop, in posting order, to the listeners subscribed when the event was
// posted and still subscribed when it is delivered. Nothing is replayed.
class AppEventBus : public QObject
{
    Q_OBJECT
public:
    using SubscriptionId = quint64;

    static AppEventBus &instance();

    template<class E> void post(E event)
    {
        postErased(std::type_index(typeid(E)), std::make_shared<const E>(std::move(event)));
    }

    // Calls `handler(const E &)` for every later E until cancelled or until
    // `context` (when given) is destroyed.
    template<class E, class F> SubscriptionId listen(const QObject *context, F handler)
    {
        return subscribe(std::type_index(typeid(E)), context, [handler = std::move(handler)](const AnyEvent &event) {
            handler(*static_cast<const E *>(event.payload.get()));
        });
    }

    // Every later event of any type.
    SubscriptionId listenAll(const QObject *context, std::function<void(const AnyEvent &)> handler);

    void cancel(SubscriptionId id);
    bool isSubscribed(SubscriptionId id) const;

private:
    AppEventBus();

    struct Subscription
    {
        std::optional<std::type_index> type; // none: every type
        std::function<void(const AnyEvent &)> handler;
    };

    void postErased(std::type_index type, std::shared_ptr<const void> payload);
    SubscriptionId subscribe(std::optional<std::type_index> type, const QObject *context,
                             std::function<void(const AnyEvent &)> handler);
    void deliver(const AnyEvent &event, const std::vector<SubscriptionId> &recipients);

    SubscriptionId nextId_ = 1;
    std::map<SubscriptionId, Subscription> subscriptions_;
};
