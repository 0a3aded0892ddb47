/*
 * Drives transactions on a scratch database and checks when callbacks passed to afterCommit run.
 * The fixture's insert pairs each row with a callback that appends the same name to a shared list,
 * so the list can be compared with what was committed. Nested transactions, thrown exceptions and
 * a refused commit then show which callbacks run, in what order, and which are dropped.
 */
#include "core/db/sql_connection.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

#include <stdexcept>

namespace {

class AfterCommitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        removeDatabaseFile(path());
        sql = std::make_unique<SqlConnection>(path());
        sql->execute(QStringLiteral("CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT)"));
    }

    void TearDown() override
    {
        // The connection is destroyed before its database file is removed.
        sql.reset();
        removeDatabaseFile(path());
    }

    static QString path() { return testHomePath() + QStringLiteral("/after_commit.db"); }

    void insert(const QString &name)
    {
        sql->execute(QStringLiteral("INSERT INTO item (name) VALUES (?1)"), {name});
        // The name is captured by value because the callback can run long after insert has
        // returned.
        sql->afterCommit([this, name] { heard.append(name); });
    }

    std::unique_ptr<SqlConnection> sql;
    QStringList heard;
};

TEST_F(AfterCommitTest, RunsAtOnceOutsideATransactionAndAfterTheOutermostCommitInside)
{
    insert(QStringLiteral("alone"));
    EXPECT_EQ(heard, QStringList {QStringLiteral("alone")});

    heard.clear();
    sql->transaction([&] {
        insert(QStringLiteral("a"));
        sql->transaction([&] { insert(QStringLiteral("b")); });
        EXPECT_TRUE(heard.isEmpty()) << "nothing is told before the commit";
    });
    EXPECT_EQ(heard, (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(AfterCommitTest, ARollbackDropsWhatItsOwnPartQueued)
{
    sql->transaction([&] {
        insert(QStringLiteral("kept"));
        // A failing inner part undoes its rows and its announcements only.
        EXPECT_THROW(sql->transaction([&] {
            insert(QStringLiteral("undone"));
            throw std::runtime_error("inner");
        }),
                     std::runtime_error);
        insert(QStringLiteral("later"));
    });
    EXPECT_EQ(heard, (QStringList {QStringLiteral("kept"), QStringLiteral("later")}));

    heard.clear();
    EXPECT_THROW(sql->transaction([&] {
        insert(QStringLiteral("x"));
        // This inner transaction completes, yet its callback must still wait for the outer one,
        // whose exception discards both x and y.
        sql->transaction([&] { insert(QStringLiteral("y")); });
        throw std::runtime_error("outer");
    }),
                 std::runtime_error);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(sql->rawQuery(QStringLiteral("SELECT name FROM item ORDER BY id")).size(), 2)
        << "only the committed parts stay";

    // The queue starts empty for the next transaction.
    sql->transaction([&] { insert(QStringLiteral("next")); });
    EXPECT_EQ(heard, QStringList {QStringLiteral("next")});
}

TEST_F(AfterCommitTest, AFailingCommitDropsTheQueue)
{
    sql->execute(QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY)"));
    sql->execute(
        QStringLiteral("CREATE TABLE child (pid INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    sql->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    EXPECT_THROW(sql->transaction([&] {
        // No parent 42 exists, but the deferred constraint lets the insert pass; the error comes
        // only at commit, after the callback is queued.
        sql->execute(QStringLiteral("INSERT INTO child (pid) VALUES (42)"));
        sql->afterCommit([this] { heard.append(QStringLiteral("child")); });
    }),
                 SqlError);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_FALSE(sql->isInTransaction());
}

} // namespace
