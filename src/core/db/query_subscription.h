#pragma once

#include "core/db/watched_query.h"

#include <memory>

// One listener on one watched query, owned together: a manager's hold on the
// table it mirrors. `follow` first drops the query held before, so following
// again (after a reopen) never leaves a listener on the earlier database.
class QuerySubscription
{
public:
    QuerySubscription() = default;
    ~QuerySubscription() { cancel(); }

    QuerySubscription(const QuerySubscription &) = delete;
    QuerySubscription &operator=(const QuerySubscription &) = delete;

    // `onData` receives the first result (through the event loop) and every
    // later one, until cancelled or the database closes.
    template<class T, class F> void follow(std::unique_ptr<WatchedQuery<T>> query, F onData)
    {
        cancel();
        listenerId_ = query->listen(nullptr, std::move(onData));
        query_ = std::move(query);
    }

    void cancel()
    {
        // Moved out first: the query may be dropped from inside its own
        // delivery, and it must not be reached again through query_.
        std::unique_ptr<WatchedQueryBase> query = std::move(query_);
        if (query)
            query->cancel(listenerId_);
        listenerId_ = 0;
    }

    // Whether it still receives results: false before `follow`, after
    // `cancel` and once the database it watched has closed.
    bool isActive() const { return query_ && !query_->isClosed() && query_->listenerCount() > 0; }

private:
    std::unique_ptr<WatchedQueryBase> query_;
    WatchedQueryBase::ListenerId listenerId_ = 0;
};
