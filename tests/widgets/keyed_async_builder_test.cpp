#include "core/db/change_stream.h"
#include "support/test_environment.h"
#include "widgets/keyed_async_builder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QLabel>

namespace {

// A result that the test hands out when it likes, one per query.
class Answer : public QObject
{
    Q_OBJECT
public:
    void give(int value) { Q_EMIT given(value); }

Q_SIGNALS:
    void given(int value);
};

QCoro::Task<int> waitFor(Answer *answer)
{
    // The case answers when it likes; the time-out only ends a case that
    // forgot to.
    const std::optional<int> value = co_await qCoro(answer, &Answer::given, kConditionTimeout);
    if (!value)
        throw std::runtime_error("no answer");
    co_return *value;
}

// Shows the snapshot as text, so the tests read what the builder was given.
QWidget *describe(QWidget *, const AsyncSnapshot<int> &snapshot)
{
    QString text = QString::number(int(snapshot.connectionState));
    if (snapshot.data)
        text += QStringLiteral(" data ") + QString::number(*snapshot.data);
    if (snapshot.error)
        text += QStringLiteral(" error ") + *snapshot.error;
    return new QLabel(text);
}

QString shownText(const QWidget &view)
{
    const QList<QLabel *> labels = view.findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    for (QLabel *label : labels) {
        if (label->isVisibleTo(&view))
            return label->text();
    }
    return {};
}

// Counts the queries made; each one answers with its own number.
struct Queries
{
    int made = 0;
    std::vector<std::unique_ptr<Answer>> answers;

    // No query is left waiting on an answer that is gone.
    ~Queries()
    {
        for (const std::unique_ptr<Answer> &answer : answers)
            answer->give(0);
        // The answers reach their queries through the event loop, before
        // the answers themselves go.
        drainEvents();
    }

    KeyedFutureBuilder<int>::Create create()
    {
        return [this]() {
            ++made;
            answers.push_back(std::make_unique<Answer>());
            return waitFor(answers.back().get());
        };
    }
};

TEST(KeyedFutureBuilder, QueryIsMadeAgainOnlyWhenTheKeysDiffer)
{
    Queries queries;
    KeyedFutureBuilder<int> view({1, QStringLiteral("a")}, queries.create(), describe);
    EXPECT_EQ(queries.made, 1);
    const struct
    {
        const char *name;
        QVariantList keys;
        bool newQuery;
    } steps[] = {
        {"equal, built anew", {1, QStringLiteral("a")}, false},
        {"the same number in another type", {1.0, QStringLiteral("a")}, false},
        {"order changed", {QStringLiteral("a"), 1}, true},
        {"grown by one", {QStringLiteral("a"), 1, QVariant()}, true},
        {"nothing equals nothing", {QStringLiteral("a"), 1, QVariant()}, false},
        {"nothing is not zero", {QStringLiteral("a"), 1, 0}, true},
        {"nested list equal", {QVariantList {1, 2}}, true},
        {"nested list equal again", {QVariantList {1, 2}}, false},
        {"nested list changed", {QVariantList {1, 3}}, true},
        {"sets in another order", {QVariant::fromValue(KeySet {1, 2})}, true},
        {"sets in another order", {QVariant::fromValue(KeySet {2, 1})}, false},
        {"typed sets in another order", {QVariant::fromValue(QSet<int> {2, 1})}, true},
        {"typed sets in another order", {QVariant::fromValue(QSet<int> {1, 2})}, false},
        {"maps holding equal lists", {QVariantMap {{QStringLiteral("a"), QVariantList {1}}}}, true},
        {"maps holding equal lists", {QVariantMap {{QStringLiteral("a"), QVariantList {1}}}}, false},
        {"map value changed", {QVariantMap {{QStringLiteral("a"), QVariantList {2}}}}, true},
        {"NaN stays the same key", {std::numeric_limits<double>::quiet_NaN()}, true},
        {"NaN stays the same key", {std::numeric_limits<double>::quiet_NaN()}, false},
    };
    for (const auto &step : steps) {
        const int before = queries.made;
        view.rebuild(step.keys, queries.create());
        EXPECT_EQ(queries.made - before, step.newQuery ? 1 : 0) << step.name;
    }
}

TEST(KeyedFutureBuilder, SetMembersCompareAsThemselves)
{
    // Membership is the members' own equality: a list inside a set is the
    // same member only as an equal list.
    EXPECT_EQ((KeySet {1, 1, 2}).size(), 2);
    EXPECT_EQ((KeySet {QVariantList {1}, 2}), (KeySet {2, QVariantList {1}}));
    EXPECT_NE((KeySet {1, 2}), (KeySet {1, 3}));
    EXPECT_NE((KeySet {1, 2}), (KeySet {1, 2, 3}));
}

TEST(KeyedFutureBuilder, OnlyTheListIsCopiedNotWhatItRefersTo)
{
    // A key that refers to an object (as a bill row keys on its bill) stays
    // that reference: a change inside the object goes unnoticed, a new
    // object in the list does not.
    Queries queries;
    QObject bill;
    bill.setObjectName(QStringLiteral("before"));
    QVariantList keys {QVariant::fromValue(&bill), 7};
    KeyedFutureBuilder<int> view(keys, queries.create(), describe);
    bill.setObjectName(QStringLiteral("after"));
    view.rebuild(keys, queries.create());
    EXPECT_EQ(queries.made, 1);
    // The caller's own list, changed after it was handed over, is not the
    // view's copy.
    keys[1] = 8;
    EXPECT_EQ(view.currentKeys().at(1), QVariant(7));
    view.rebuild(keys, queries.create());
    EXPECT_EQ(queries.made, 2);
    QObject otherBill;
    view.rebuild({QVariant::fromValue(&otherBill), 8}, queries.create());
    EXPECT_EQ(queries.made, 3);
}

TEST(KeyedFutureBuilder, ShowsTheCurrentQueryAndIgnoresAReplacedOne)
{
    Queries queries;
    KeyedFutureBuilder<int> view({1}, queries.create(), describe, 5);
    // Waiting, with the initial data.
    EXPECT_EQ(shownText(view), QStringLiteral("1 data 5"));
    view.rebuild({2}, queries.create());
    ASSERT_EQ(queries.answers.size(), 2u);

    // The first query answers late: nothing changes.
    queries.answers.at(0)->give(100);
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("1 data 5"));
    EXPECT_EQ(view.snapshot().connectionState, ConnectionState::waiting);

    queries.answers.at(1)->give(200);
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("3 data 200"));
    // Equal keys keep the finished query and its result.
    view.rebuild({2}, queries.create());
    EXPECT_EQ(queries.made, 2);
    EXPECT_EQ(shownText(view), QStringLiteral("3 data 200"));

    // A failing query reports its error.
    view.rebuild({3}, []() -> QCoro::Task<int> {
        throw std::runtime_error("offline");
        co_return 0;
    });
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("3 error offline"));
}

TEST(KeyedFutureBuilder, AQueryOutlivingItsViewIsHarmless)
{
    Queries queries;
    auto view = std::make_unique<KeyedFutureBuilder<int>>(QVariantList {1}, queries.create(), describe);
    view.reset();
    queries.answers.at(0)->give(1);
    drainEvents();
    EXPECT_EQ(queries.made, 1);
}

TEST(KeyedStreamBuilder, FollowsTheLiveQueryOfTheCurrentKeys)
{
    ChangeStream changes;
    int made = 0;
    int value = 10;
    const auto create = [&](int offset) {
        return [&, offset]() {
            ++made;
            return std::make_unique<WatchedQuery<int>>(&changes, QStringLiteral("bill_table"),
                                                       [&value, offset] { return value + offset; });
        };
    };
    KeyedStreamBuilder<int> view({1}, create(0), describe);
    EXPECT_EQ(shownText(view), QStringLiteral("1"));
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("2 data 10"));

    value = 11;
    changes.announce(QStringLiteral("bill_table"));
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("2 data 11"));

    view.rebuild({1}, create(0));
    EXPECT_EQ(made, 1);
    // New keys: a new query; the old one is gone and delivers nothing more.
    view.rebuild({2}, create(1000));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(shownText(view), QStringLiteral("1 data 11"));
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("2 data 1011"));
    value = 12;
    changes.announce(QStringLiteral("bill_table"));
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("2 data 1012"));
    EXPECT_EQ(view.stream()->listenerCount(), 1);

    // A closed database ends the stream.
    changes.close();
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("3 data 1012"));
}

TEST(KeyedStreamBuilder, FailuresAreShownAndClearedByTheNextResult)
{
    ChangeStream changes;
    bool failing = true;
    KeyedStreamBuilder<int> view(
        {1},
        [&] {
            return std::make_unique<WatchedQuery<int>>(&changes, QStringLiteral("t"), [&failing] {
                if (failing)
                    throw std::runtime_error("locked");
                return 4;
            });
        },
        describe);
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("2 error locked"));
    failing = false;
    changes.announce(QStringLiteral("t"));
    drainEvents();
    EXPECT_EQ(shownText(view), QStringLiteral("2 data 4"));
}

} // namespace

#include "keyed_async_builder_test.moc"
