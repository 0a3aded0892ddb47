#pragma once

#include "features/home/statistics/statistics_bill_source.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>
#include <utility>

// The rows of "all months" without a search, known by their count alone and
// read a page at a time as the table asks for a position. A page next to one
// already read goes on from its last (or first) row by key; the last page is
// read from the oldest end; any other page starts at the month that holds it,
// found from the months' counts, so that no read skips more than one month's
// rows. At most a few dozen pages are held.
class StatisticsRowPages
{
public:
    using PageReader = std::function<QList<StatisticsRow>(const StatisticsPageAsk &)>;
    using AllReader = std::function<QList<StatisticsRow>()>;
    static constexpr int kDefaultPageRows = 100;
    static constexpr int kHeldPagesMax = 30;

    // `monthCounts`: how many rows each month holds (month key → count).
    StatisticsRowPages(const QHash<int, int> &monthCounts, PageReader readPage, AllReader readAll,
                       int pageRows = kDefaultPageRows);

    int size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // The row at `position`, read with its page when not held; none past
    // the end or when the file holds fewer rows than counted.
    std::optional<StatisticsRow> at(int position) const;
    // Every row, newest first: for a sort by another column and for
    // select-all, where every row is what was asked for.
    QList<StatisticsRow> all() const { return readAll_(); }
    // How many pages were read.
    int reads() const { return reads_; }

private:
    const QList<StatisticsRow> &pageAt(int page) const;
    StatisticsPageAsk askFor(int page) const;

    // Newest first: each month's key and its first position.
    QList<std::pair<int, int>> monthStarts_;
    int size_ = 0;
    int pageRows_;
    PageReader readPage_;
    AllReader readAll_;
    mutable QHash<int, QList<StatisticsRow>> pages_;
    mutable int reads_ = 0;
};
