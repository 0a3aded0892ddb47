#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <map>

class ChangeStream;

// A query that follows one table of the change stream. It subscribes to the
// stream when it is made. When its first listener arrives the query runs and
// the result goes to the listeners (through the event loop, after `listen`
// returned); every later announcement of the table, compared without regard
// to letter case, runs it again and delivers the result, changed or not.
// When the last listener leaves, the query stops following the table for
// good: a later first listener gets one fresh result and nothing more. When
// the database closes, the query closes and delivers nothing more.
class WatchedQueryBase : public QObject
{
    Q_OBJECT
public:
    using ListenerId = quint64;

    ~WatchedQueryBase() override;

    // Removes one listener; unknown ids are ignored.
    void cancel(ListenerId id);

    const QString &table() const { return table_; }
    bool isClosed() const { return closed_; }
    bool isFollowing() const { return following_; }
    int listenerCount() const { return int(listeners_.size()); }

Q_SIGNALS:
    void closed();

protected:
    WatchedQueryBase(ChangeStream *stream, QString table);

    using DataHandler = std::function<void(const void *result)>;
    using ErrorHandler = std::function<void(const std::exception &error)>;

    // Adds a listener that lives until cancelled or until `context` (when
    // given) is destroyed; returns 0 when the query is closed.
    ListenerId addListener(const QObject *context, DataHandler onData, ErrorHandler onError);
    // Runs the query and hands its result to deliver(), or its failure to
    // deliverError().
    virtual void runAndDeliver() = 0;
    void deliver(const void *result);
    void deliverError(const std::exception &error);

private:
    struct Listener
    {
        QPointer<QObject> context;
        bool hasContext = false;
        QMetaObject::Connection contextConnection;
        DataHandler onData;
        ErrorHandler onError;
    };

    // Hands each listener present now to `visit`, in the order they came,
    // passing over those cancelled meanwhile; false when a handler closed or
    // destroyed the query, which ends the round.
    bool forEachListener(const std::function<void(const Listener &)> &visit);
    void onTableChanged(const QString &table);
    void onStreamClosed();
    void scheduleRun();
    void stopFollowing();

    QString table_;
    QMetaObject::Connection tableSubscription_;
    std::map<ListenerId, Listener> listeners_;
    ListenerId nextId_ = 1;
    bool following_ = true;
    bool closed_ = false;
    bool runScheduled_ = false;
};

// The watched form of a query whose result is a T (one row or none, a list).
template<class T> class WatchedQuery : public WatchedQueryBase
{
public:
    using Query = std::function<T()>;

    WatchedQuery(ChangeStream *stream, QString table, Query query)
        : WatchedQueryBase(stream, std::move(table))
        , query_(std::move(query))
    {
    }

    // `onError` receives a failing run; without it the failure is logged.
    template<class F> ListenerId listen(const QObject *context, F onData, ErrorHandler onError = {})
    {
        return addListener(
            context, [onData = std::move(onData)](const void *result) { onData(*static_cast<const T *>(result)); },
            std::move(onError));
    }

private:
    void runAndDeliver() override
    {
        T result;
        try {
            result = query_();
        } catch (const std::exception &error) {
            deliverError(error);
            return;
        }
        deliver(&result);
    }

    Query query_;
};
