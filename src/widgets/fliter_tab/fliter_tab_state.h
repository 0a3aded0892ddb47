#pragma once

#include "core/beans/bill_query_filter.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The tabs of the filter strip, in index order.
enum class FilterType : int {
    none = 0,
    book = 1,
    tag = 2,
    date = 3,
    amount = 4,
    income = 5,
    member = 6,
    payer = 7,
    cash = 8,
    type = 9,
    contact = 10,
    merchant = 11,
    more = 12,
};

// Whether the tab's panel ends with the "重置" / "确定" bar; the list tabs
// apply each chip at once instead.
bool needConfirm(FilterType type);

// The state of a bill list's filter strip: the filter in force, the pending
// copy its panels edit, the open tab. Opening a tab starts the pending copy
// afresh from the filter in force; only an apply hands a filter to the host.
// Time ranges are half-open: from the first instant up to the next period's
// first instant, shown by their last day.
class FliterTabState
{
public:
    using OnChanged = std::function<void(const BillQueryFilter &filter)>;

    FliterTabState(BillQueryFilter filter, BillQueryFilter defaultFilter, OnChanged onChanged);

    const BillQueryFilter &current() const { return current_; }
    BillQueryFilter &pending() { return pending_; }
    const BillQueryFilter &pending() const { return pending_; }
    FilterType openTab() const { return openTab_; }
    int dateWheelMode() const { return dateWheelMode_; }
    void setDefaultFilter(BillQueryFilter filter) { defaultFilter_ = std::move(filter); }
    // The host's filter changed elsewhere (a cleared keyword, or the copy it
    // keeps of an applied filter): the strip reads it from now on, and a
    // closed panel will open on it.
    void replaceCurrent(BillQueryFilter filter);

    // The tabs the strip shows for the filter in force, "筛选" last.
    QList<FilterType> tabs() const;
    // A tab's label and the count its badge shows (0: no badge).
    struct Label
    {
        QString text;
        int badge = 0;
    };
    Label label(FilterType type) const;

    // A tap on a tab: closes it when open, else opens it on a fresh copy.
    void tapTab(FilterType type);
    // The backdrop closes without applying.
    void tapBackdrop();
    // Applies the pending filter, closing the panel unless told otherwise.
    void apply(bool closeFilter = true);
    // "重置" of the open tab, applied at once.
    void reset();

    // The date section.
    // Whether the month wheels stand for the range: unbounded, or exactly
    // one calendar month from its 1st.
    static bool isMonthRange(const BillDateRange &range);
    // The month form proposes the current month while no start is set.
    void ensureMonthRange(const QDateTime &now);
    void pickMonth(const QDateTime &firstOfMonth);
    void tapStartBox(const QDateTime &now);
    void tapEndBox(const QDateTime &now);
    // The wheel under the boxes picked a date for the edited end.
    void pickWheelDate(const QDateTime &picked);
    // The last day an exclusive end stands for.
    static QDate lastDayOf(const QDateTime &exclusiveEnd);

    // The amount section: the refusal to show, none when taken.
    std::optional<QString> setMinAmount(double value, bool inMore);
    std::optional<QString> setMaxAmount(double value, bool inMore);
    // A long press clears a set bound.
    void clearAmount(bool minimum, bool inMore);

    void setIncome(qint64 value, bool inMore);
    static QString incomeText(std::optional<qint64> income);

    // A tap on a book of the grid; `listed` are the ids the grid shows (0 for
    // the all-books entry).
    void toggleBook(qint64 bid, const QList<qint64> &listed);
    bool isBookSelected(qint64 bid) const { return pending_.bids.contains(bid); }

    // The seven list sections.
    // The pending list a list tab edits (`type`, `cash`, `tag`, `member`,
    // `payer`, `contact`, `merchant`); none for the other tabs.
    QList<qint64> *pendingIds(FilterType type);
    // What the summary row of a list section shows: the names of the chosen
    // ids joined by ",", or "不限制" when nothing is chosen.
    struct Summary
    {
        QString text;
        bool chosen = false;
    };
    Summary summary(FilterType type) const;
    // A choice sheet of a summary row completed: a list replaces the field
    // (an empty one clears it), none (dismissed) changes nothing. Nothing is
    // applied.
    void takeSheetResult(FilterType type, const std::optional<QList<qint64>> &ids);
    // A chip of a list tab: adds or removes its id and applies at once,
    // leaving the tab open.
    void toggleChip(FilterType type, qint64 id);
    // The texts of the two exclusion rows: null "不限制", true "是", false "否".
    static QString exclusionText(std::optional<bool> value);

    static QString dateLabel(const BillDateRange &range);
    static QString amountLabel(std::optional<double> minimum, std::optional<double> maximum);

private:
    BillQueryFilter current_;
    BillQueryFilter pending_;
    BillQueryFilter defaultFilter_;
    OnChanged onChanged_;
    FilterType openTab_ = FilterType::none;
    int dateWheelMode_ = 0;
};
