#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A span of time, either end open.
struct BillDateRange
{
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;

    bool operator==(const BillDateRange &) const = default;
};

// What a bill list or total asks for. Empty lists and unset values do not
// narrow the selection (an empty list is how a list field says "none"); a
// plain value type, copied and compared as a whole, so that a list can tell
// whether its filter really changed. Every condition given must hold.
struct BillQueryFilter
{
    // The fields copyWith can replace; a field left unset keeps its value.
    struct Changes
    {
        std::optional<bool> chartIncomeList;
        std::optional<bool> includeSubType;
        std::optional<qint64> income;
        std::optional<QList<qint64>> memberIds;
        std::optional<QList<qint64>> merchantIds;
        std::optional<QList<qint64>> payerMids;
        std::optional<BillDateRange> range;
        std::optional<QList<qint64>> tagIds;
        std::optional<QList<qint64>> tids;
    };

    // Book ids; a lone id below 1 stands for the books of the all-books view.
    QList<qint64> bids;
    QList<qint64> cids;
    QList<qint64> tids;
    // Whether the sub-types of `tids` count as well.
    bool includeSubType = true;
    BillDateRange range;
    BillDateRange createTimeRange;
    std::optional<double> minAmount;
    std::optional<double> maxAmount;
    QList<qint64> memberIds;
    QList<qint64> payerMids;
    QList<qint64> contactIds;
    // 0 stands for bills without a merchant.
    QList<qint64> merchantIds;
    QList<qint64> tagIds;
    std::optional<qint64> income;
    QList<qint64> incomes;
    bool chartIncomeList = false;
    std::optional<bool> noStatistics;
    std::optional<bool> excludeBudget;
    std::optional<qint64> rbid;
    std::optional<qint64> insId;
    std::optional<QString> keyword;
    // Bills to leave out.
    QList<qint64> excludeRids;
    // True: only bills outside shared books; false: only shared-book bills.
    std::optional<bool> localOnly;

    // A copy with the given fields replaced. The copy never shares a list
    // with this filter, and a change cannot clear a field.
    BillQueryFilter copyWith(const Changes &changes) const;
    // Whether bills of more than one book may show: no book, the all-books
    // id, or two or more books.
    bool multiBook() const;

    bool operator==(const BillQueryFilter &) const = default;
};
