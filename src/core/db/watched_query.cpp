/*
 * Reruns a query when its table changes and passes the result to its listeners. The first listener
 * queues a run through the event loop; later table announcements call runAndDeliver at once, which
 * a subclass answers with deliver or deliverError. Both go through forEachListener, which allows
 * handlers to cancel listeners, close the query or destroy it in mid-round.
 */
#include "core/db/watched_query.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "core/db/change_stream.h"

#include <vector>

WatchedQueryBase::WatchedQueryBase(ChangeStream *stream, QString table)
    : table_(std::move(table))
{
    // Without an open stream the query starts out closed: addListener returns 0 and closed() is
    // not emitted.
    if (!stream || stream->isClosed()) {
        following_ = false;
        closed_ = true;
        return;
    }
    tableSubscription_ = connect(stream, &ChangeStream::tableChanged, this, &WatchedQueryBase::onTableChanged);
    connect(stream, &ChangeStream::closed, this, &WatchedQueryBase::onStreamClosed);
    // A stream may go without announcing its close; if both signals come, onStreamClosed ignores
    // the second.
    connect(stream, &QObject::destroyed, this, &WatchedQueryBase::onStreamClosed);
}

WatchedQueryBase::~WatchedQueryBase()
{
    // The lambdas behind these connections use listeners_, which is destroyed before the QObject
    // base drops connections.
    for (auto &[id, listener] : listeners_)
        disconnect(listener.contextConnection);
}

WatchedQueryBase::ListenerId WatchedQueryBase::addListener(const QObject *context, DataHandler onData,
                                                           ErrorHandler onError)
{
    if (closed_)
        return 0;
    const ListenerId id = nextId_++;
    Listener listener;
    listener.context = const_cast<QObject *>(context);
    // A QPointer to a destroyed context is null, just like one never given; this flag tells them
    // apart.
    listener.hasContext = context != nullptr;
    listener.onData = std::move(onData);
    listener.onError = std::move(onError);
    if (context)
        listener.contextConnection = connect(context, &QObject::destroyed, this, [this, id] { cancel(id); });
    // Only a listener joining an empty query causes a run; one joining others waits for the next
    // delivery.
    const bool first = listeners_.empty();
    listeners_.emplace(id, std::move(listener));
    if (first)
        scheduleRun();
    return id;
}

void WatchedQueryBase::cancel(ListenerId id)
{
    const auto found = listeners_.find(id);
    if (found == listeners_.end())
        return;
    disconnect(found->second.contextConnection);
    listeners_.erase(found);
    if (listeners_.empty())
        stopFollowing();
}

void WatchedQueryBase::stopFollowing()
{
    if (!following_)
        return;
    following_ = false;
    // Only the table subscription goes: the close must still reach a query
    // that a late listener may join.
    disconnect(tableSubscription_);
}

void WatchedQueryBase::scheduleRun()
{
    if (runScheduled_)
        return;
    runScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the run, so a handler that empties and refills the listeners can
            // queue another one. Listeners may also have left since the call was queued, hence the
            // check below.
            runScheduled_ = false;
            if (!closed_ && !listeners_.empty())
                runAndDeliver();
        },
        Qt::QueuedConnection);
}

void WatchedQueryBase::onTableChanged(const QString &table)
{
    if (!following_ || closed_ || listeners_.empty())
        return;
    if (table.compare(table_, Qt::CaseInsensitive) != 0)
        return;
    runAndDeliver();
}

void WatchedQueryBase::onStreamClosed()
{
    if (closed_)
        return;
    // Set before the signal, so its slots already see a closed query.
    closed_ = true;
    following_ = false;
    Q_EMIT closed();
}

bool WatchedQueryBase::forEachListener(const std::function<void(const Listener &)> &visit)
{
    QPointer<WatchedQueryBase> self(this);
    // Ids are copied because handlers may change the map. If listener 1 of 1, 2 and 3 cancels 2
    // and adds 4, this round visits 1 and 3.
    std::vector<ListenerId> ids;
    for (const auto &[id, listener] : listeners_)
        ids.push_back(id);
    for (ListenerId id : ids) {
        // self comes first: closed_ cannot be read once the query is destroyed.
        if (!self || closed_)
            return false;
        const auto found = listeners_.find(id);
        if (found != listeners_.end())
            visit(found->second);
    }
    return true;
}

// result is valid only during this call; handlers must copy what they keep.
void WatchedQueryBase::deliver(const void *result)
{
    forEachListener([result](const Listener &listener) {
        if (listener.hasContext && !listener.context)
            return;
        // A copy: the handler may cancel its own listener.
        const DataHandler handler = listener.onData;
        handler(result);
    });
}

void WatchedQueryBase::deliverError(const std::exception &error)
{
    bool reported = false;
    const bool finished = forEachListener([&](const Listener &listener) {
        if (!listener.onError)
            return;
        const ErrorHandler handler = listener.onError;
        handler(error);
        reported = true;
    });
    // One listener with an onError keeps the failure out of the log.
    if (finished && !reported)
        logError(QStringLiteral("watched query of %1 failed").arg(table_), error);
}
