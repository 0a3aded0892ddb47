/*
 * Keeps two copies of a bill filter and moves data between them. Panel edits change only pending_;
 * apply() copies it whole into current_ and passes that to the onChanged_ callback. The strip's
 * tabs and labels are read from current_, so they stay put while a panel is being edited, whereas
 * summaries and book marks are read from pending_. An id of 0 stands for the "none" entry in
 * several of the id lists and for all books in the book list. Names are looked up from the manager
 * singletons each time a text is built.
 */
#include "widgets/fliter_tab/fliter_tab_state.h"

#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

#include <QStringList>

namespace {

// Local midnight at the start of the day. Whole-month ranges are both built and recognised with
// this helper, which is why isMonthRange can compare ends for exact equality.
QDateTime filterTabMidnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

QString filterTabDay(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy.M.d"));
}

} // namespace

bool needConfirm(FilterType type)
{
    switch (type) {
    case FilterType::income:
    case FilterType::cash:
    case FilterType::tag:
    case FilterType::member:
    case FilterType::payer:
    case FilterType::contact:
    case FilterType::merchant:
    case FilterType::type:
        return false;
    default:
        return true;
    }
}

// Members are initialised in declaration order, current_ before pending_, so the copy is taken
// before the parameter is moved from. Swapping the two fields in the class would build current_
// from an emptied filter.
FliterTabState::FliterTabState(BillQueryFilter filter, BillQueryFilter defaultFilter, OnChanged onChanged)
    : current_(filter), pending_(std::move(filter)), defaultFilter_(std::move(defaultFilter)),
      onChanged_(std::move(onChanged))
{
}

void FliterTabState::replaceCurrent(BillQueryFilter filter)
{
    current_ = std::move(filter);
    // With a tab open, pending_ holds edits in progress and is left alone. onChanged_ is not
    // called from here, so a host may answer a notification with this call without starting a
    // loop.
    if (openTab_ == FilterType::none)
        pending_ = current_;
}

QList<FilterType> FliterTabState::tabs() const
{
    QList<FilterType> shown {FilterType::book, FilterType::date};
    // Tests presence, not value, so a bound of 0.00 also brings up the amount tab.
    if (current_.minAmount || current_.maxAmount)
        shown.append(FilterType::amount);
    if (current_.income && *current_.income != 0)
        shown.append(FilterType::income);
    // Pointers into current_ avoid copying the lists, and the array order is the order on the
    // strip. A filter with a minimum and two tags gives book, date, amount, tag, more.
    const std::pair<FilterType, const QList<qint64> *> lists[] {
        {FilterType::type, &current_.tids},          {FilterType::cash, &current_.cids},
        {FilterType::tag, &current_.tagIds},         {FilterType::member, &current_.memberIds},
        {FilterType::payer, &current_.payerMids},    {FilterType::contact, &current_.contactIds},
        {FilterType::merchant, &current_.merchantIds},
    };
    for (const auto &[type, ids] : lists)
        if (!ids->isEmpty())
            shown.append(type);
    shown.append(FilterType::more);
    return shown;
}

FliterTabState::Label FliterTabState::label(FilterType type) const
{
    const BillQueryFilter &f = current_;
    // The badge appears only from two ids up: an empty list gives the title, {5, 9} gives the
    // title with badge 2, {0} gives the "none" text where there is one, and {7} gives the name of
    // 7. nameOf therefore runs for a single id at most.
    const auto listLabel = [](const QList<qint64> &ids, const QString &title, const QString &none,
                              const std::function<QString(qint64)> &nameOf) -> Label {
        if (ids.size() >= 2)
            return {translate(title), int(ids.size())};
        if (ids.isEmpty())
            return {translate(title), 0};
        if (ids.first() == 0 && !none.isEmpty())
            return {translate(none), 0};
        return {nameOf(ids.first()), 0};
    };
    switch (type) {
    case FilterType::book: {
        // This test must come before first(), which needs a non-empty list. The 0 mark outweighs
        // the ids beside it: {3, 5, 0} reads as all books without a badge, while {3, 5} reads as
        // the name of 3 with "..." and badge 2.
        if (f.bids.isEmpty() || f.bids.contains(0))
            return {translate(QStringLiteral("总账本")), 0};
        const QString first = BookManager::instance().bookOf(f.bids.first()).name;
        if (f.bids.size() >= 2)
            return {first + QStringLiteral("..."), int(f.bids.size())};
        return {first, 0};
    }
    case FilterType::date:
        return {dateLabel(f.range), 0};
    case FilterType::amount:
        return {amountLabel(f.minAmount, f.maxAmount), 0};
    case FilterType::income:
        return {incomeText(f.income), 0};
    case FilterType::tag:
        return listLabel(f.tagIds, QStringLiteral("标签"), QStringLiteral("无标签"), [](qint64 id) {
            // A tag that cannot be found falls back to the tab's title here, whereas summary()
            // shows "?" for it.
            const std::optional<TagBean> tag = TagManager::instance().tagOf(id);
            return tag && !tag->name.isEmpty() ? tag->name : translate(QStringLiteral("标签"));
        });
    case FilterType::member:
    case FilterType::payer: {
        const bool payer = type == FilterType::payer;
        const QString title = payer ? QStringLiteral("收/付人") : QStringLiteral("成员");
        return listLabel(payer ? f.payerMids : f.memberIds, title,
                         payer ? QStringLiteral("无收/付人") : QStringLiteral("无成员"), [title](qint64 id) {
                             const std::optional<MemberBean> member = MemberManager::instance().memberOf(id);
                             return member && !member->name.isEmpty() ? member->name : translate(title);
                         });
    }
    case FilterType::cash:
        return listLabel(f.cids, QStringLiteral("账户"), QStringLiteral("无账户"), [](qint64 id) {
            const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(id);
            return cash ? cash->name : QStringLiteral("?");
        });
    case FilterType::type:
        return listLabel(f.tids, QStringLiteral("分类"), QString(), [](qint64 id) {
            const QString name = BillTypeManager::instance().typeOfTid(id).name.value_or(QString());
            return name.isEmpty() ? translate(QStringLiteral("分类")) : name;
        });
    case FilterType::contact:
        return listLabel(f.contactIds, QStringLiteral("联系人"), QStringLiteral("无联系人"), [](qint64 id) {
            const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(id);
            return group && !group->name.isEmpty() ? group->name : QStringLiteral("?");
        });
    case FilterType::merchant:
        return listLabel(f.merchantIds, QStringLiteral("商家"), QStringLiteral("无商家"), [](qint64 id) {
            const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(id);
            return group && !group->name.isEmpty() ? group->name : translate(QStringLiteral("商家"));
        });
    case FilterType::more:
    case FilterType::none:
        break;
    }
    return {translate(QStringLiteral("筛选")), 0};
}

void FliterTabState::tapTab(FilterType type)
{
    // Closing leaves unapplied edits in pending_; they disappear when the next tab opens and
    // copies current_ again.
    if (openTab_ == type) {
        openTab_ = FilterType::none;
    } else {
        openTab_ = type;
        // Edits not applied under another tab are dropped.
        pending_ = current_;
    }
    // Wheel mode 0 means neither date box is being edited, 1 the start box and 2 the end box.
    // Clearing it here makes the date panel open with no wheel active.
    dateWheelMode_ = 0;
}

void FliterTabState::tapBackdrop()
{
    openTab_ = FilterType::none;
    dateWheelMode_ = 0;
}

void FliterTabState::apply(bool closeFilter)
{
    if (closeFilter) {
        openTab_ = FilterType::none;
        dateWheelMode_ = 0;
    }
    // The tab, the wheel mode and current_ are settled before the callback runs, so a host that
    // reads this object from inside it sees the final state. The callback receives a reference to
    // current_ itself, so a replaceCurrent() made during the call changes what that reference
    // shows.
    current_ = pending_;
    if (onChanged_)
        onChanged_(current_);
}

void FliterTabState::reset()
{
    // Has to look at openTab_ before apply() clears it. Tabs without a case keep their pending
    // values, but apply() still runs, closing the panel and notifying the host.
    switch (openTab_) {
    case FilterType::more:
        pending_ = defaultFilter_;
        break;
    case FilterType::date:
        pending_.range = {};
        break;
    case FilterType::amount:
        pending_.minAmount.reset();
        pending_.maxAmount.reset();
        break;
    case FilterType::book:
        pending_.bids.clear();
        break;
    default:
        break;
    }
    apply();
}

bool FliterTabState::isMonthRange(const BillDateRange &range)
{
    if (!range.start && !range.end)
        return true;
    if (!range.start || !range.end)
        return false;
    const QDate start = range.start->date();
    // 1 March 00:00 to 1 April 00:00 passes; an end of 31 March 00:00 does not. Since the start is
    // day 1, addMonths never has to shorten the day, and December rolls over into January.
    return start.day() == 1 && range.start->time() == QTime(0, 0)
        && *range.end == filterTabMidnight(start.addMonths(1));
}

void FliterTabState::ensureMonthRange(const QDateTime &now)
{
    // Only the start is tested, so a range that has just an end is replaced at both ends.
    if (pending_.range.start)
        return;
    const QDate first(now.date().year(), now.date().month(), 1);
    pending_.range = {filterTabMidnight(first), filterTabMidnight(first.addMonths(1))};
    dateWheelMode_ = 0;
}

void FliterTabState::pickMonth(const QDateTime &firstOfMonth)
{
    // The day and time of the argument are ignored: 17 March 15:30 gives 1 March up to 1 April.
    const QDate first(firstOfMonth.date().year(), firstOfMonth.date().month(), 1);
    pending_.range = {filterTabMidnight(first), filterTabMidnight(first.addMonths(1))};
    dateWheelMode_ = 0;
}

void FliterTabState::tapStartBox(const QDateTime &now)
{
    // A second tap on the same box ends its editing and keeps the date already set.
    if (dateWheelMode_ == 1) {
        dateWheelMode_ = 0;
        return;
    }
    dateWheelMode_ = 1;
    if (!pending_.range.start)
        pending_.range.start = roundDate(now);
}

void FliterTabState::tapEndBox(const QDateTime &now)
{
    if (dateWheelMode_ == 2) {
        dateWheelMode_ = 0;
        return;
    }
    dateWheelMode_ = 2;
    // The end is the first instant after the chosen day.
    if (!pending_.range.end)
        pending_.range.end = filterTabMidnight(now.date().addDays(1));
}

void FliterTabState::pickWheelDate(const QDateTime &picked)
{
    if (dateWheelMode_ == 1)
        pending_.range.start = roundDate(picked);
    else if (dateWheelMode_ == 2)
        pending_.range.end = filterTabMidnight(picked.date().addDays(1));
}

QDate FliterTabState::lastDayOf(const QDateTime &exclusiveEnd)
{
    // One millisecond back from 10 May 00:00 falls on 9 May, while an end of 10 May 08:00 still
    // gives 10 May.
    return exclusiveEnd.addMSecs(-1).date();
}

std::optional<QString> FliterTabState::setMinAmount(double value, bool inMore)
{
    // A refusal returns before pending_ is touched. Equal bounds are accepted: with a maximum of
    // 20, a minimum of 20 passes and 50 is refused.
    if (pending_.maxAmount && *pending_.maxAmount < value)
        return translate(QStringLiteral("最小金额不能大于最大金额"));
    pending_.minAmount = value;
    // With inMore set the value only waits in pending_; otherwise it takes effect at once, and the
    // default apply() also closes the open tab.
    if (!inMore)
        apply();
    return std::nullopt;
}

std::optional<QString> FliterTabState::setMaxAmount(double value, bool inMore)
{
    // Each bound is checked against the other as it stands, so moving 10~20 up to 30~40 works only
    // with the maximum set first.
    if (pending_.minAmount && value < *pending_.minAmount)
        return translate(QStringLiteral("最大金额不能小于最小金额"));
    pending_.maxAmount = value;
    if (!inMore)
        apply();
    return std::nullopt;
}

void FliterTabState::clearAmount(bool minimum, bool inMore)
{
    std::optional<double> &bound = minimum ? pending_.minAmount : pending_.maxAmount;
    // Clearing a bound that is not set returns early, so the host gets no needless notification.
    if (!bound)
        return;
    bound.reset();
    if (!inMore)
        apply();
}

void FliterTabState::setIncome(qint64 value, bool inMore)
{
    // 0 is stored as an empty optional, giving "no restriction" one form in pending_.
    pending_.income = value == 0 ? std::nullopt : std::optional<qint64>(value);
    if (!inMore)
        apply();
}

QString FliterTabState::incomeText(std::optional<qint64> income)
{
    // An empty optional, 0 and any value outside 1 to 4 share the "不限" text.
    switch (income.value_or(0)) {
    case 1:
        return translate(QStringLiteral("收入"));
    case 2:
        return translate(QStringLiteral("支出"));
    case 3:
        return translate(QStringLiteral("转账"));
    case 4:
        return translate(QStringLiteral("借款"));
    default:
        return translate(QStringLiteral("不限"));
    }
}

void FliterTabState::toggleBook(qint64 bid, const QList<qint64> &listed)
{
    QList<qint64> &bids = pending_.bids;
    // With {0, 3, 5} listed, tapping 0 selects all three, and tapping 3 then leaves {5}, because
    // the 0 mark no longer holds. Nothing is applied here; the change waits for apply().
    if (bids.contains(bid)) {
        bids.removeAll(bid);
        // A single book leaving takes the all-books mark with it.
        if (bid != 0)
            bids.removeAll(0);
        return;
    }
    if (bid == 0) {
        bids = listed;
        if (!bids.contains(0))
            bids.append(0);
        return;
    }
    // Choosing the books one by one never adds the 0 mark, so the label goes on counting them.
    bids.append(bid);
}

QString FliterTabState::dateLabel(const BillDateRange &range)
{
    if (!range.start && !range.end)
        return translate(QStringLiteral("全部时间"));
    if (range.start && !range.end)
        return filterTabDay(range.start->date()) + QStringLiteral("-∞");
    if (!range.start)
        return QStringLiteral("∞-") + filterTabDay(lastDayOf(*range.end));
    // The one-sided and unbounded ranges have returned by now, so both ends can be dereferenced. A
    // full March shows year and month only; 5 March up to 10 March 00:00 shows the 5th to the 9th.
    if (isMonthRange(range))
        return range.start->date().toString(QStringLiteral("yyyy.M"));
    return filterTabDay(range.start->date()) + QStringLiteral("-") + filterTabDay(lastDayOf(*range.end));
}

QString FliterTabState::amountLabel(std::optional<double> minimum, std::optional<double> maximum)
{
    // Fixed notation with two decimals, so 12.5 reads "12.50" and large amounts never turn into
    // exponents. Only the text is rounded.
    const auto two = [](double value) { return QString::number(value, 'f', 2); };
    if (!minimum && !maximum)
        return translate(QStringLiteral("金额"));
    if (!minimum)
        return QStringLiteral("≤") + two(*maximum);
    if (!maximum)
        return QStringLiteral("≥") + two(*minimum);
    return two(*minimum) + QStringLiteral("~") + two(*maximum);
}

// The pointer leads into pending_ itself, so writing through it edits the filter directly. Callers
// must test for null, which marks a tab without an id list.
QList<qint64> *FliterTabState::pendingIds(FilterType type)
{
    switch (type) {
    case FilterType::type:
        return &pending_.tids;
    case FilterType::cash:
        return &pending_.cids;
    case FilterType::tag:
        return &pending_.tagIds;
    case FilterType::member:
        return &pending_.memberIds;
    case FilterType::payer:
        return &pending_.payerMids;
    case FilterType::contact:
        return &pending_.contactIds;
    case FilterType::merchant:
        return &pending_.merchantIds;
    default:
        return nullptr;
    }
}

FliterTabState::Summary FliterTabState::summary(FilterType type) const
{
    // The cast only lets this const method reuse pendingIds; the list is read and never written.
    const QList<qint64> *ids = const_cast<FliterTabState *>(this)->pendingIds(type);
    if (!ids)
        return {};
    // How an id reads; none leaves it out of the summary.
    std::function<std::optional<QString>(qint64)> nameOf;
    switch (type) {
    case FilterType::type:
        nameOf = [](qint64 id) -> std::optional<QString> {
            return BillTypeManager::instance().typeOfTid(id).name.value_or(QString());
        };
        break;
    case FilterType::cash:
        nameOf = [](qint64 id) -> std::optional<QString> {
            if (id == 0)
                return translate(QStringLiteral("无账户"));
            const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(id);
            return cash ? cash->name : QStringLiteral("?");
        };
        break;
    case FilterType::tag:
        // A deleted tag still narrows the list (to nothing), so it counts as
        // chosen and reads "?" rather than the row claiming no restriction.
        nameOf = [](qint64 id) -> std::optional<QString> {
            if (id == 0)
                return translate(QStringLiteral("无标签"));
            const std::optional<TagBean> tag = TagManager::instance().tagOf(id);
            return tag ? tag->name : QStringLiteral("?");
        };
        break;
    case FilterType::member:
    case FilterType::payer: {
        // The lambda is called after this block has ended, so it must capture the text by value; a
        // reference would dangle.
        const QString none = type == FilterType::payer ? QStringLiteral("无收/付人") : QStringLiteral("无成员");
        nameOf = [none](qint64 id) -> std::optional<QString> {
            if (id == 0)
                return translate(none);
            const std::optional<MemberBean> member = MemberManager::instance().memberOf(id);
            return member ? std::optional<QString>(member->name) : std::nullopt;
        };
        break;
    }
    // Only contact and merchant get here, since types without a list returned above.
    default: {
        const QString none = type == FilterType::contact ? QStringLiteral("无") : QStringLiteral("无商家");
        nameOf = [none](qint64 id) -> std::optional<QString> {
            if (id == 0)
                return translate(none);
            const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(id);
            return group ? std::optional<QString>(group->name) : std::nullopt;
        };
        break;
    }
    }
    QStringList names;
    // Names keep the order in which the ids were chosen: cash ids {0, 4} read "无账户", a comma, then
    // the name of 4.
    for (const qint64 id : *ids) {
        if (const std::optional<QString> name = nameOf(id))
            names.append(*name);
    }
    if (names.isEmpty())
        return {translate(QStringLiteral("不限制")), false};
    return {names.join(QLatin1Char(',')), true};
}

void FliterTabState::takeSheetResult(FilterType type, const std::optional<QList<qint64>> &ids)
{
    QList<qint64> *field = pendingIds(type);
    if (!field || !ids)
        return;
    *field = *ids;
}

void FliterTabState::toggleChip(FilterType type, qint64 id)
{
    QList<qint64> *field = pendingIds(type);
    if (!field)
        return;
    // removeOne both tests and removes: on {4, 7} a tap on 7 leaves {4}, and the next tap appends
    // it again. This relies on each id being in the list at most once.
    if (!field->removeOne(id))
        field->append(id);
    apply(false);
}

QString FliterTabState::exclusionText(std::optional<bool> value)
{
    if (!value)
        return translate(QStringLiteral("不限制"));
    // Only presence was tested above, so a stored false reads "否" and is not taken for unset.
    return translate(*value ? QStringLiteral("是") : QStringLiteral("否"));
}
