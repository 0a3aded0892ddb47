#pragma once

#include "core/db/watched_query.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

// A set among the keys of a keyed view. Two sets are equal when they have
// the same size and every member of one is a member of the other, compared
// as the values themselves compare (a nested list inside is not compared
// deeply). A typed QSet<T> in a QVariant compares the same way through its
// own equality; KeySet is for members of mixed types.
class KeySet
{
public:
    KeySet() = default;
    KeySet(std::initializer_list<QVariant> members);

    // Adds a member unless an equal one is there.
    void insert(const QVariant &member);
    bool contains(const QVariant &member) const;
    qsizetype size() const { return members_.size(); }
    const QVariantList &members() const { return members_; }

    bool operator==(const KeySet &other) const;

private:
    QVariantList members_;
};

Q_DECLARE_METATYPE(KeySet)

// Where a query of a keyed view stands.
enum class ConnectionState { none, waiting, active, done };

// What a keyed view hands its builder: the query's state with its last
// value or its failure (a value clears the failure and a failure the value;
// a new query keeps both until it answers).
template<class T> struct AsyncSnapshot
{
    ConnectionState connectionState = ConnectionState::none;
    std::optional<T> data;
    // The failure's message.
    std::optional<QString> error;

    bool hasData() const { return data.has_value(); }
    bool hasError() const { return error.has_value(); }
};

// What both keyed views share: the keys of the current query, compared
// deeply with new ones, and the child that the builder made.
//
// Keys are a QVariantList of numbers, texts, nested QVariantLists, KeySets,
// QVariantMaps or QVariantHashes and invalid QVariants (nothing). Only the
// list is copied: an element that refers to something (a QObject pointer, a
// pointer to a record) is kept as that reference, so a change made inside
// the referred object goes unnoticed, while a new element in the list is
// noticed.
class KeyedAsyncView : public QWidget
{
public:
    explicit KeyedAsyncView(QWidget *parent);
    ~KeyedAsyncView() override;

    const QVariantList &currentKeys() const { return currentKeys_; }

protected:
    // True, keeping a copy of `keys` and opening a new query number, when
    // `keys` differ from those of the current query.
    bool takeKeys(const QVariantList &keys);
    quint64 currentQuery() const { return query_; }
    // Puts the builder's view in place of the last one.
    void showChild(QWidget *child);

private:
    static bool listEquals(const QVariantList &a, const QVariantList &b);
    static bool deepEquals(const QVariant &a, const QVariant &b);

    QVariantList currentKeys_;
    quint64 query_ = 0;
    bool hasKeys_ = false;
    QVBoxLayout *layout_;
    QPointer<QWidget> child_;
};

// The parameters and the snapshot that both keyed views keep; `Query` is
// what `create` makes.
template<class T, class Query> class KeyedBuilder : public KeyedAsyncView
{
public:
    using Create = std::function<Query()>;
    using Builder = std::function<QWidget *(QWidget *context, const AsyncSnapshot<T> &snapshot)>;

    // The page rebuilt the view with these parameters.
    void rebuild(const QVariantList &keys, const Create &create)
    {
        if (takeKeys(keys))
            subscribe(create);
    }
    void setBuilder(Builder builder)
    {
        builder_ = std::move(builder);
        refresh();
    }

    const AsyncSnapshot<T> &snapshot() const { return snapshot_; }

protected:
    KeyedBuilder(Builder builder, std::optional<T> initialData, QWidget *parent)
        : KeyedAsyncView(parent)
        , builder_(std::move(builder))
    {
        snapshot_.data = std::move(initialData);
    }

    virtual void subscribe(const Create &create) = 0;
    void refresh() { showChild(builder_ ? builder_(this, snapshot_) : nullptr); }

    AsyncSnapshot<T> snapshot_;

private:
    Builder builder_;
};

// Shows the result of a query (a task) that is made once and made again only
// when the keys change: rebuilding the view with equal keys keeps the
// running or finished query. The result of a query that was replaced is
// ignored.
template<class T> class KeyedFutureBuilder : public KeyedBuilder<T, QCoro::Task<T>>
{
    using Base = KeyedBuilder<T, QCoro::Task<T>>;

public:
    using typename Base::Builder;
    using typename Base::Create;

    KeyedFutureBuilder(const QVariantList &keys, const Create &create, Builder builder,
                       std::optional<T> initialData = std::nullopt, QWidget *parent = nullptr)
        : Base(std::move(builder), std::move(initialData), parent)
    {
        this->rebuild(keys, create);
    }

private:
    void subscribe(const Create &create) override
    {
        const quint64 query = this->currentQuery();
        this->snapshot_.connectionState = ConnectionState::waiting;
        this->refresh();
        std::optional<QCoro::Task<T>> task;
        try {
            task.emplace(create());
        } catch (const std::exception &error) {
            finish(query, std::nullopt, QString::fromUtf8(error.what()));
            return;
        }
        watch(QPointer<KeyedFutureBuilder>(this), std::move(*task), query);
    }

    // Runs on its own; the view may be gone or the query replaced when the
    // task ends.
    static QCoro::Task<> watch(QPointer<KeyedFutureBuilder> self, QCoro::Task<T> task, quint64 query)
    {
        std::optional<T> value;
        std::optional<QString> error;
        try {
            value.emplace(co_await std::move(task));
        } catch (const std::exception &failure) {
            error = QString::fromUtf8(failure.what());
        } catch (...) {
            error = QStringLiteral("unknown error");
        }
        if (self)
            self->finish(query, std::move(value), std::move(error));
    }

    void finish(quint64 query, std::optional<T> value, std::optional<QString> error)
    {
        if (query != this->currentQuery())
            return;
        this->snapshot_.connectionState = ConnectionState::done;
        this->snapshot_.data = std::move(value);
        this->snapshot_.error = std::move(error);
        this->refresh();
    }
};

// Shows the results of a live query (a watched query, which delivers a fresh
// result after every change of its table). The query is made once and made
// again only when the keys change; the replaced one stops delivering at once.
template<class T> class KeyedStreamBuilder : public KeyedBuilder<T, std::unique_ptr<WatchedQuery<T>>>
{
    using Base = KeyedBuilder<T, std::unique_ptr<WatchedQuery<T>>>;

public:
    using typename Base::Builder;
    using typename Base::Create;

    KeyedStreamBuilder(const QVariantList &keys, const Create &create, Builder builder,
                       std::optional<T> initialData = std::nullopt, QWidget *parent = nullptr)
        : Base(std::move(builder), std::move(initialData), parent)
    {
        this->rebuild(keys, create);
    }

    const WatchedQuery<T> *stream() const { return stream_.get(); }

private:
    void subscribe(const Create &create) override
    {
        // Ends the listening to the old query before it goes.
        listening_ = std::make_unique<QObject>();
        std::optional<QString> failure;
        try {
            stream_ = create();
        } catch (const std::exception &error) {
            stream_.reset();
            failure = QString::fromUtf8(error.what());
        }
        if (failure) {
            this->snapshot_.connectionState = ConnectionState::done;
            this->snapshot_.data.reset();
            this->snapshot_.error = failure;
            this->refresh();
            return;
        }
        if (!stream_ || stream_->isClosed()) {
            this->snapshot_.connectionState = stream_ ? ConnectionState::done : ConnectionState::none;
            this->refresh();
            return;
        }
        this->snapshot_.connectionState = ConnectionState::waiting;
        QObject *context = listening_.get();
        QObject::connect(stream_.get(), &WatchedQueryBase::closed, context, [this] {
            this->snapshot_.connectionState = ConnectionState::done;
            this->refresh();
        });
        stream_->listen(
            context,
            [this](const T &value) {
                this->snapshot_.connectionState = ConnectionState::active;
                this->snapshot_.data = value;
                this->snapshot_.error.reset();
                this->refresh();
            },
            [this](const std::exception &error) {
                this->snapshot_.connectionState = ConnectionState::active;
                this->snapshot_.data.reset();
                this->snapshot_.error = QString::fromUtf8(error.what());
                this->refresh();
            });
        this->refresh();
    }

    std::unique_ptr<QObject> listening_;
    std::unique_ptr<WatchedQuery<T>> stream_;
};
