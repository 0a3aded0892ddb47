#include "features/home/statistics/statistics_row_pages.h"

#include <algorithm>

StatisticsRowPages::StatisticsRowPages(const QHash<int, int> &monthCounts, PageReader readPage, AllReader readAll,
                                       int pageRows)
    : pageRows_(std::max(1, pageRows))
    , readPage_(std::move(readPage))
    , readAll_(std::move(readAll))
{
    QList<int> months;
    for (auto it = monthCounts.cbegin(); it != monthCounts.cend(); ++it) {
        if (it.value() > 0)
            months.append(it.key());
    }
    std::sort(months.begin(), months.end(), std::greater<>());
    for (const int month : std::as_const(months)) {
        monthStarts_.append({month, size_});
        size_ += monthCounts.value(month);
    }
}

std::optional<StatisticsRow> StatisticsRowPages::at(int position) const
{
    if (position < 0 || position >= size_)
        return std::nullopt;
    const QList<StatisticsRow> &rows = pageAt(position / pageRows_);
    const int within = position % pageRows_;
    return within < rows.size() ? std::optional<StatisticsRow>(rows.at(within)) : std::nullopt;
}

const QList<StatisticsRow> &StatisticsRowPages::pageAt(int page) const
{
    if (const auto found = pages_.constFind(page); found != pages_.cend())
        return *found;
    const StatisticsPageAsk ask = askFor(page);
    ++reads_;
    QList<StatisticsRow> rows = readPage_(ask);
    // The pages beside this one are what a scroll reads next; the others
    // go first.
    if (pages_.size() >= kHeldPagesMax) {
        pages_.removeIf(
            [page](const QHash<int, QList<StatisticsRow>>::iterator it) { return std::abs(it.key() - page) > 1; });
    }
    return *pages_.insert(page, std::move(rows));
}

StatisticsPageAsk StatisticsRowPages::askFor(int page) const
{
    StatisticsPageAsk ask;
    ask.limit = pageRows_;
    const int lastPage = (size_ - 1) / pageRows_;
    const auto before = pages_.constFind(page - 1);
    const auto after = pages_.constFind(page + 1);
    if (page == 0)
        return ask;
    if (before != pages_.cend() && before->size() == pageRows_) {
        // Down from the page above.
        ask.after = std::make_pair(before->last().billTime, before->last().rid);
        return ask;
    }
    ask.from = StatisticsPageAsk::From::oldest;
    if (page == lastPage) {
        // The oldest rows, however many the last page holds.
        ask.limit = size_ - page * pageRows_;
        return ask;
    }
    if (after != pages_.cend() && !after->isEmpty()) {
        // Up from the page below.
        ask.after = std::make_pair(after->first().billTime, after->first().rid);
        return ask;
    }
    // Anywhere else: from the start of the month that holds the page's first
    // row, past that month's rows above it.
    ask.from = StatisticsPageAsk::From::newest;
    const int first = page * pageRows_;
    const auto month
        = std::upper_bound(monthStarts_.cbegin(), monthStarts_.cend(), first,
                           [](int position, const std::pair<int, int> &entry) { return position < entry.second; })
        - 1;
    ask.timeBefore = StatisticsAmounts::monthRange(month->first).second;
    ask.offset = first - month->second;
    return ask;
}
