#pragma once

#include "core/db/watched_query.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <optional>

// A fresh database whose table announcements are recorded, for the tests of
// the data-access objects.
class AnnouncingDatabaseTest : public FreshDatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The tables announced since the last call, once the event loop delivered
    // them.
    QStringList announced();
    // How many announcements arrived so far, without running the event loop.
    qsizetype deliveredAnnouncements() const { return spy_->size(); }

private:
    std::unique_ptr<QSignalSpy> spy_;
};

// Every emission of a watched query, in order; the first one is in by the
// time the constructor returns.
template<class T> class Emissions
{
public:
    explicit Emissions(std::unique_ptr<WatchedQuery<T>> query)
        : query_(std::move(query))
    {
        query_->listen(&context_, [this](const T &value) { values.append(value); });
        drainEvents();
    }

    const T &latest() const { return values.last(); }

    QList<T> values;

private:
    QObject context_;
    std::unique_ptr<WatchedQuery<T>> query_;
};

// The keys of records, -1 for a record without one.
template<class T> QList<qint64> idsOf(const QList<T> &items, std::optional<qint64> T::*key)
{
    QList<qint64> ids;
    for (const T &item : items)
        ids.append((item.*key).value_or(-1));
    return ids;
}
