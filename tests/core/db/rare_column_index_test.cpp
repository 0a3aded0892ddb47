// Several bill columns are nearly always empty (a split's origin, a relation
// group, a periodic record, a loan, a refund's origin, an installment plan),
// and their indexes hold only the bills with a value. SQLite takes such an
// index only where the statement says the value is there (an equality, an IN
// list), so each lookup the program makes on them is checked here, on the
// statements it really runs; the contacts' and merchants' lookups, whose
// indexes cover every bill, are checked the same way.
#include "support/statement_trace.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/schema.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"

#include <QObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

class RareColumnIndexTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        // The program's connection is traced from its next open on.
        trace_.emplace();
        DB::instance().close();
        DB::instance().ensureInitialized();
    }
    void TearDown() override
    {
        trace_.reset();
        FreshDatabaseTest::TearDown();
    }

    static SqlConnection &sql() { return DB::instance().sql(); }

    // The statements `lookup` runs.
    std::vector<TracedStatement> statementsOf(const std::function<void()> &lookup)
    {
        trace_->take();
        lookup();
        return trace_->take();
    }

    static QString planOf(const TracedStatement &statement)
    {
        QString plan;
        const SqlArgs nulls(statement.parameters, SqlValue());
        for (const SqlRow &row : sql().rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + statement.sql, nulls))
            plan += row.text(QStringLiteral("detail")) + u'\n';
        return plan;
    }

    static qint64 billWith(const QString &column, const SqlValue &value)
    {
        return sql().rawInsert(QStringLiteral("INSERT INTO bill_record (bid, cid, tid, income, billTime, amount, %1) "
                                              "VALUES (1, 1, 81, 2, 1700000000000, 5, ?1)")
                                   .arg(column),
                               {value});
    }

    std::optional<StatementTrace> trace_;
};

// The columns the indexes of this kind cover, as their definitions say: one
// column, the bills with a value in it, made after start-up.
QStringList partialColumns()
{
    QStringList columns;
    static const QRegularExpression single(QStringLiteral("ON `bill_record` \\(`(\\w+)`\\) WHERE `\\1` IS NOT NULL$"));
    for (const IndexDefinition &index : indexDefinitions()) {
        const QRegularExpressionMatch match = single.match(index.createSql);
        if (match.hasMatch() && index.afterStartUp)
            columns.append(match.captured(1));
    }
    return columns;
}

} // namespace

TEST_F(RareColumnIndexTest, EveryLookupOnARarelySetColumnReadsItsIndex)
{
    LoanBean loan;
    loan.lid = 4;
    const auto filtered = [](const BillWhereFilter &filter) {
        return [filter] {
            const SqlCondition condition = BillController::generateWhereSql(filter);
            sql().rawQuery(QStringLiteral("SELECT A.rid FROM bill_record A WHERE ") + condition.text, condition.args);
        };
    };
    const struct
    {
        const char *what;
        const char *column;
        std::function<void()> lookup;
    } lookups[] = {
        {"a split's parts", "splitFrom", filtered(BillWhereFilter {.splitFrom = 7})},
        {"a relation group in the bill filter", "relationId",
         filtered(BillWhereFilter {.relationId = QStringLiteral("g")})},
        {"a relation group's bills", "relationId",
         [] {
             auto watched = dbInstance().dao<BillDao>().findWithRelationIdAsStream(QStringLiteral("g"));
             QObject context;
             bool delivered = false;
             watched->listen(&context, [&](const QList<BillBean> &) { delivered = true; });
             EXPECT_TRUE(processEventsUntil([&] { return delivered; }));
         }},
        {"a periodic record's bills", "rbid", filtered(BillWhereFilter {.rbid = 3})},
        {"a loan's bills", "extend3", filtered(BillWhereFilter {.lids = {4, 5}})},
        {"a loan's totals", "extend3", [&] { CashManager::instance().queryLoanStatistics(loan); }},
        {"contacts' bills", "contact", filtered(BillWhereFilter {.contactIds = {3, 4}})},
        {"contacts' row totals", "contact",
         [] {
             CashManager::instance().queryContactStatisticsOf({3, 4});
         }},
        {"merchants' bills", "merchantId", filtered(BillWhereFilter {.merchantIds = QList<qint64> {5, 6}})},
        {"an installment plan's bills", "insId", filtered(BillWhereFilter {.insId = 4})},
        {"a bill deleted with its refunds", "extend2",
         [] { BillController::instance().deleteBillsDB({billWith(QStringLiteral("remark"), QStringLiteral("x"))}); }},
    };
    QStringList checked;
    for (const auto &lookup : lookups) {
        SCOPED_TRACE(lookup.what);
        const QString column = QString::fromLatin1(lookup.column);
        const QRegularExpression filter(QStringLiteral("\\b%1\\s*(=|in\\s*\\()").arg(column),
                                        QRegularExpression::CaseInsensitiveOption);
        int filtering = 0;
        for (const TracedStatement &statement : statementsOf(lookup.lookup)) {
            if (!statement.sql.contains(filter))
                continue;
            ++filtering;
            const QString plan = planOf(statement);
            EXPECT_TRUE(plan.contains(QStringLiteral("index_bill_record_") + column))
                << statement.sql.toStdString() << "\n"
                << plan.toStdString();
        }
        EXPECT_GT(filtering, 0) << "no statement of this lookup filters on " << lookup.column;
        checked.append(column);
    }
    // Each index of this kind has its lookups above.
    for (const QString &column : partialColumns())
        EXPECT_TRUE(checked.contains(column)) << column.toStdString();
}

// A file from before keeps its indexes over every bill until the narrow ones
// are made after start-up: the program reads and writes it meanwhile, and
// afterwards every bill is still there and found the same way.
TEST_F(RareColumnIndexTest, AnEarlierFileGetsTheNarrowIndexesAfterStartUpAndKeepsEveryBill)
{
    const QStringList columns = partialColumns();
    ASSERT_FALSE(columns.isEmpty());
    for (int i = 0; i < 30; ++i)
        billWith(QStringLiteral("remark"), QStringLiteral("plain %1").arg(i));
    QHash<QString, qint64> holder;
    for (const QString &column : columns)
        holder.insert(
            column,
            billWith(column,
                     column == QLatin1String("relationId") ? SqlValue(QStringLiteral("g")) : SqlValue(qint64(3))));
    const auto storedSql = [](const QString &column) {
        const QList<SqlRow> rows = sql().rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1"),
                                                  {QStringLiteral("index_bill_record_") + column});
        return rows.isEmpty() ? QString() : rows.first().text(QStringLiteral("sql"));
    };
    const auto fullForm = [](const QString &column) {
        return QStringLiteral("CREATE INDEX `index_bill_record_%1` ON `bill_record` (`%1`)").arg(column);
    };
    for (const QString &column : columns) {
        sql().execute(QStringLiteral("DROP INDEX `index_bill_record_%1`").arg(column));
        sql().execute(fullForm(column));
    }
    const auto billsWith = [](const QString &column) {
        QList<qint64> rids;
        const QString value = column == QLatin1String("relationId") ? QStringLiteral("'g'") : QStringLiteral("3");
        for (const SqlRow &row : sql().rawQuery(
                 QStringLiteral("SELECT rid FROM bill_record WHERE %1 = %2 ORDER BY rid").arg(column, value)))
            rids.append(row.integer(QStringLiteral("rid")));
        return rids;
    };
    const qint64 bills
        = sql().rawQuery(QStringLiteral("SELECT count(*) AS n FROM bill_record")).first().integer(QStringLiteral("n"));

    DB::instance().close();
    DB::instance().ensureInitialized();
    // Until then the earlier forms serve: the open made nothing.
    const QStringList deferred = DB::instance().database().deferredIndexes();
    for (const QString &column : columns) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_EQ(storedSql(column), fullForm(column));
        EXPECT_TRUE(std::any_of(deferred.begin(), deferred.end(), [&](const QString &statement) {
            return statement.contains(QStringLiteral("`index_bill_record_%1`").arg(column));
        }));
        EXPECT_EQ(billsWith(column), QList<qint64> {holder.value(column)});
    }
    // A bill saved meanwhile is in the new index as in the old.
    const qint64 later = billWith(QStringLiteral("contact"), qint64(3));

    while (DB::instance().database().makeNextDeferredIndex()) { }
    EXPECT_TRUE(DB::instance().database().deferredIndexes().isEmpty());
    for (const IndexDefinition &index : indexDefinitions()) {
        QString made = index.createSql;
        made.replace(QStringLiteral(" IF NOT EXISTS"), QString());
        const QString name = index.createSql.section(u'`', 1, 1);
        const QList<SqlRow> rows
            = sql().rawQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1"), {name});
        ASSERT_EQ(rows.size(), 1) << name.toStdString();
        EXPECT_EQ(rows.first().text(QStringLiteral("sql")), made);
    }
    EXPECT_EQ(
        sql().rawQuery(QStringLiteral("SELECT count(*) AS n FROM bill_record")).first().integer(QStringLiteral("n")),
        bills + 1);
    EXPECT_EQ(sql().rawQuery(QStringLiteral("PRAGMA integrity_check")).first().at(0).text()->toStdString(), "ok");
    for (const QString &column : columns) {
        SCOPED_TRACE(column.toStdString());
        QList<qint64> expected {holder.value(column)};
        if (column == QLatin1String("contact"))
            expected.append(later);
        EXPECT_EQ(billsWith(column), expected);
        // The new index holds every bill with a value, and only those.
        const auto count = [&](const QString &access) {
            return sql()
                .rawQuery(
                    QStringLiteral("SELECT count(*) AS n FROM bill_record %1 WHERE %2 IS NOT NULL").arg(access, column))
                .first()
                .integer(QStringLiteral("n"));
        };
        const QString everyRow = QStringLiteral("NOT INDEXED");
        EXPECT_EQ(count(QStringLiteral("INDEXED BY `index_bill_record_%1`").arg(column)), count(everyRow));
        EXPECT_GE(count(everyRow), expected.size());
    }
}
