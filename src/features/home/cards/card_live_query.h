#pragma once

#include "widgets/keyed_async_builder.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// How many live queries the dashboard cards have opened in this process:
// a redraw with the same keys opens none, so tests count the re-runs.
namespace CardLiveQueries {
int openedCount();
void countOpened();
// How many fresh results (or failures) they have delivered.
int deliveredCount();
void countDelivered();
// A range end as a key: its milliseconds, or nothing for an open end.
inline QVariant instantKey(const std::optional<QDateTime> &instant)
{
    return instant ? QVariant(instant->toMSecsSinceEpoch()) : QVariant();
}
} // namespace CardLiveQueries

// One live query of a card view, opened again only when its keys change;
// each fresh result repaints the owner. It is a keyed stream view with no
// child of its own.
template<class T> class CardLiveQuery
{
public:
    using Create = std::function<std::unique_ptr<WatchedQuery<T>>()>;

    explicit CardLiveQuery(QWidget *owner, std::function<void()> changed = {})
        : owner_(owner)
        , changed_(std::move(changed))
    {
    }
    ~CardLiveQuery() { delete builder_.data(); }
    CardLiveQuery(const CardLiveQuery &) = delete;
    CardLiveQuery &operator=(const CardLiveQuery &) = delete;

    // Run after every fresh result, before the owner repaints.
    void onChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    void follow(const QVariantList &keys, Create create)
    {
        auto counted = [create = std::move(create)] {
            CardLiveQueries::countOpened();
            return create();
        };
        if (builder_) {
            builder_->rebuild(keys, counted);
            return;
        }
        builder_ = new KeyedStreamBuilder<T>(
            keys, counted,
            [this](QWidget *, const AsyncSnapshot<T> &snapshot) -> QWidget * {
                if (snapshot.connectionState == ConnectionState::active)
                    CardLiveQueries::countDelivered();
                value_ = snapshot.data;
                if (changed_)
                    changed_();
                if (owner_)
                    owner_->update();
                return nullptr;
            },
            std::nullopt, owner_);
        builder_->hide();
    }

    // None until the first result.
    const std::optional<T> &value() const { return value_; }

private:
    QWidget *owner_;
    std::function<void()> changed_;
    // A child of the owner, which may outlive this member.
    QPointer<KeyedStreamBuilder<T>> builder_;
    std::optional<T> value_;
};
