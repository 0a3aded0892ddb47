/*
 * Checks that a listener runs when a set changes the value, on each refresh, and on each set if
 * the type has no equality, and that it ends with the QObject it was tied to.
 */
#include "common/observable.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

TEST(ObservableTest, SetNotifiesOnlyOnChangeAndRefreshAlways)
{
    Observable<qint64> bookId(1);
    QObject page;
    QList<qint64> seen;
    bookId.listen(&page, [&](qint64 value) { seen.append(value); });

    bookId.set(1);
    bookId.set(2);
    bookId.set(2);
    bookId.refresh();
    // The two entries come from the first set(2) and from refresh(); listening alone did not
    // deliver the initial 1.
    EXPECT_EQ(seen, (QList<qint64> {2, 2}));
    EXPECT_EQ(bookId.get(), 2);
}

TEST(ObservableTest, ValuesWithoutEqualityAlwaysNotify)
{
    struct Opaque
    {
        int n = 0;
    };
    Observable<Opaque> value;
    int notified = 0;
    QObject page;
    value.listen(&page, [&](const Opaque &) { ++notified; });
    value.set(Opaque {0});
    value.set(Opaque {0});
    EXPECT_EQ(notified, 2);
}

TEST(ObservableTest, DestroyedListenerContextStopsListening)
{
    Observable<QString> name;
    int notified = 0;
    auto page = std::make_unique<QObject>();
    name.listen(page.get(), [&](const QString &) { ++notified; });
    name.set(QStringLiteral("a"));
    page.reset();
    name.set(QStringLiteral("b"));
    EXPECT_EQ(notified, 1);
}
