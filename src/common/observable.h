#pragma once

#include <QObject>

#include <concepts>
#include <utility>

// The signal half of an observable value; templates cannot carry signals.
class ObservableBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed();
};

// A value that tells its listeners when it changes. `set` notifies only when
// the new value differs (for types that can be compared); `refresh` notifies
// with the value unchanged, for values changed in place.
template<class T> class Observable : public ObservableBase
{
public:
    explicit Observable(T initial = T {}, QObject *parent = nullptr)
        : ObservableBase(parent)
        , value_(std::move(initial))
    {
    }

    const T &get() const { return value_; }

    void set(T value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (value == value_)
                return;
        }
        value_ = std::move(value);
        Q_EMIT changed();
    }

    void refresh() { Q_EMIT changed(); }

    // Stores the value and notifies even when it compares equal, for values
    // that differ only in fields their equality leaves out.
    void replace(T value)
    {
        value_ = std::move(value);
        Q_EMIT changed();
    }

    // Calls `listener(value)` on every notification for as long as `context`
    // lives; a destroyed page disconnects itself this way.
    template<class F> QMetaObject::Connection listen(const QObject *context, F listener)
    {
        return QObject::connect(this, &ObservableBase::changed, context,
                                [this, listener = std::move(listener)]() { listener(value_); });
    }

private:
    T value_;
};
