// The values a bill read from outside must hold, row by row.
#include "core/beans/import_value_rules.h"

#include "core/beans/import_bill_bean.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ImportValueRules, EachRowsOutcome)
{
    const QDateTime inRange(QDate(2024, 3, 5), QTime(12, 0));
    // An ordered comparison with NaN is false, so a test that only asks whether the amount exceeds
    // the limit would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using R = ImportValueRules::Refusal;
    // The limits themselves are accepted: 1e15 passes with either sign, while 1e15 times
    // 1.0000001, about 1e8 more, is refused. Kinds run from 1 to 3, and times from the first
    // instant of 1970 into the last minute of 2100, in local time.
    const struct
    {
        const char *what;
        double amount;
        qint64 income;
        QDateTime date;
        std::optional<R> outcome;
    } cases[] = {
        {"an ordinary expense", 12.5, 2, inRange, std::nullopt},
        {"an income", 100, 1, inRange, std::nullopt},
        {"a transfer", 50, 3, inRange, std::nullopt},
        {"nothing", 0, 2, inRange, std::nullopt},
        {"±1e15", -1e15, 2, inRange, std::nullopt},
        {"1e15", 1e15, 1, inRange, std::nullopt},
        {"beyond 1e15", 1e15 * 1.0000001, 2, inRange, R::amount},
        {"1e308", 1e308, 2, inRange, R::amount},
        {"-1e308", -1e308, 2, inRange, R::amount},
        {"NaN", nan, 2, inRange, R::amount},
        {"infinity", inf, 2, inRange, R::amount},
        {"kind 0", 5, 0, inRange, R::income},
        {"kind 4", 5, 4, inRange, R::income},
        {"kind 99", 5, 99, inRange, R::income},
        {"kind -1", 5, -1, inRange, R::income},
        {"the first instant of 1970", 5, 2, QDateTime(QDate(1970, 1, 1), QTime(0, 0)), std::nullopt},
        {"the last minute of 2100", 5, 2, QDateTime(QDate(2100, 12, 31), QTime(23, 59)), std::nullopt},
        {"1969", 5, 2, QDateTime(QDate(1969, 12, 31), QTime(23, 59)), R::time},
        {"2101", 5, 2, QDateTime(QDate(2101, 1, 1), QTime(0, 0)), R::time},
        {"year 0", 5, 2, QDateTime(QDate(0, 1, 1), QTime(0, 0)), R::time},
        {"year 10000", 5, 2, QDateTime(QDate(10000, 1, 1), QTime(0, 0)), R::time},
        {"no time", 5, 2, QDateTime(), R::time},
        {"the least integer", 5, 2, QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min()), R::time},
        // The amount is named first, then the kind.
        {"all wrong", inf, 0, QDateTime(), R::amount},
        {"kind and time wrong", 5, 7, QDateTime(), R::income},
    };
    // The rows are gathered in table order, so the list check below can match each refusal to its
    // case by index.
    QList<ImportBillBean> rows;
    for (const auto &one : cases) {
        SCOPED_TRACE(one.what);
        ImportBillBean row;
        row.type = QStringLiteral("餐饮");
        row.amount = one.amount;
        row.income = one.income;
        row.date = one.date;
        EXPECT_EQ(ImportValueRules::refusalOf(row), one.outcome);
        rows.append(row);
    }
    const QList<ImportValueRules::RefusedRow> refused = ImportValueRules::refusedRows(rows);
    qsizetype next = 0;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        // Accepted rows are skipped without moving next, so the refused list must hold exactly the
        // refused rows, in their original order.
        if (!cases[index].outcome)
            continue;
        // A refusal missing from the list must stop the test here, before at() reads past the end.
        ASSERT_LT(next, refused.size());
        EXPECT_EQ(refused.at(next).number, index + 1) << "rows are numbered from 1";
        EXPECT_EQ(refused.at(next).reason, *cases[index].outcome);
        ++next;
    }
    // This catches surplus entries after the last expected refusal.
    EXPECT_EQ(next, refused.size());
    // The number is printed as given, already counted from 1, so 3 names the third bill.
    EXPECT_EQ(ImportValueRules::describe({3, R::amount}), QStringLiteral("第3条账单：金额无效"));
    EXPECT_EQ(ImportValueRules::describe({12, R::time}), QStringLiteral("第12条账单：时间超出范围"));
}
