#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct BillBean;
struct BillRealAmount;

// The period units of the daily receipt (`viewMode`); any other value counts
// as a day.
namespace ReceiptUnit {
constexpr int day = 0;
constexpr int week = 1;
constexpr int month = 2;
constexpr int year = 3;
} // namespace ReceiptUnit

// The bills of one period, from its first instant up to the next period's
// first instant (exclusive), so that a bill at 23:59:59.999 of the last day
// still belongs to it. `lastDay` is the day the period is shown by.
struct ReceiptPeriod
{
    QDateTime start;
    QDateTime end;
    QDate lastDay;
};

namespace ReceiptPeriods {
// Monday of the week of `date`, at midnight: receipts always run Monday to
// Sunday, whatever the calendar's own week start.
QDateTime weekStart(const QDateTime &date);
// The last day of that week (Sunday), at midnight.
QDateTime weekEnd(const QDateTime &date);
// The period of `date` for `unit`.
ReceiptPeriod periodOf(const QDateTime &date, int unit);
// `date` moved to the start of its period (unchanged for a day).
QDateTime align(const QDateTime &date, int unit);
// One unit on (`forward`) or back: the next or previous year, month or
// week start, or the next or previous calendar day at the same time of day.
QDateTime step(const QDateTime &date, int unit, bool forward);
} // namespace ReceiptPeriods

// One row of the receipt: the bills of one category of one kind.
struct CategorySummary
{
    // 1 income, 2 expense.
    int income = 2;
    QString name;
    int count = 0;
    double maxAmount = 0;
    double amount = 0;

    bool operator==(const CategorySummary &) const = default;
};

// Bills of one category and kind taken together, as a grouped reading gives
// them: how many, their sum and their largest amount. `countable` false: bills
// whose money cannot be read (only their count matters).
struct ReceiptFigure
{
    std::optional<qint64> tid;
    int income = 0;
    bool countable = true;
    int count = 0;
    double amount = 0;
    double maxAmount = 0;
};

// What the receipt prints: the rows in display order and their totals.
struct DailySummary
{
    int billCount = 0;
    // Bills left out because their money cannot be counted.
    int leftOut = 0;
    double totalExpense = 0;
    double totalIncome = 0;
    QList<CategorySummary> categories;
    QString receiptNo;

    bool operator==(const DailySummary &) const = default;

    // The receipt of `bills` (newest first) for `selectedDate`'s period.
    // `categoryType`: 0 each bill's own category by its short name, 1 its
    // first-level category, 2 its own category by its full name. `sortType`:
    // 0 by name, 1 by amount (largest first), 2 by count (largest first),
    // anything else in the order the categories were met.
    static DailySummary fromBills(const QList<BillBean> &bills, const QDateTime &selectedDate, bool hideIncome,
                                  int categoryType, int sortType, int viewMode);
    // The same from each bill's kind, type and realBaseAmount alone, as
    // BillController::queryRealBaseAmounts reads them.
    static DailySummary fromAmounts(const QList<BillRealAmount> &bills, const QDateTime &selectedDate,
                                    bool hideIncome, int categoryType, int sortType, int viewMode);
    // The same from bills taken together, listed in the order of the newest
    // bill each holds (newest first), the order the bills would be met in.
    static DailySummary fromFigures(const QList<ReceiptFigure> &figures, const QDateTime &selectedDate, bool hideIncome,
                                    int categoryType, int sortType, int viewMode);
    // The date's digits: "yyyy" for a year, "yyyyMM" for a month, else
    // "yyyyMMdd".
    static QString receiptNumberOf(const QDateTime &selectedDate, int viewMode);
};

// The sayings printed in the receipt's footer, one chosen at random each time
// the receipt opens (source texts; shown through the translations).
const QStringList &receiptSlogans();
