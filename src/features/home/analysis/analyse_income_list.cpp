/*
 * Shows the bills of a filter as a table with a line per day, month or year, led by a total and,
 * where a divisor is known, an average. The rows come from the trend chart when both group by the
 * same period, and from a query of the list's own otherwise. A change of unit, filter or group
 * runs buildIncomeStream first and rebuild after it, and later deliveries go through takeRows to
 * rebuild again. entries turns the rows into lines, and rebuild makes new widgets for them. A tap
 * on a period opens the bill list for it, cut to the filter's range.
 */
#include "features/home/analysis/analyse_income_list.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/bill_controller.h"
#include "features/home/analysis/analyse_base.h"
#include "features/home/analysis/analyse_income_bar_chart.h"
#include "widgets/app_icons.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_sliding_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The pattern has to match the text of the row keys for the same group, as rebuild() parses them
// with it; a key that does not parse leaves its line without label and tap.
QString incomeListKeyPattern(GroupUnit group)
{
    return group == GroupUnit::year ? QStringLiteral("yyyy")
        : group == GroupUnit::month ? QStringLiteral("yyyy-MM")
                                    : QStringLiteral("yyyy-MM-dd");
}

// The label skeleton and the share of the date column.
std::pair<QString, double> incomeListFormats(AnalyseDateUnit unit, GroupUnit group, bool customRange)
{
    // A custom range always has the unit All, which says nothing about the grouping, so the label
    // follows the group chosen in the control.
    if (customRange) {
        if (group == GroupUnit::year)
            return {QStringLiteral("y"), 1.0};
        if (group == GroupUnit::month)
            return {QStringLiteral("yMMM"), 1.0};
        return {QStringLiteral("yMd"), 1.0};
    }
    switch (unit) {
    case AnalyseDateUnit::All:
        return {QStringLiteral("y"), 1.0};
    case AnalyseDateUnit::Year:
    case AnalyseDateUnit::Quarter:
        return {QStringLiteral("MMM"), 0.4};
    case AnalyseDateUnit::Month:
        return {QStringLiteral("d"), 0.4};
    case AnalyseDateUnit::Week:
        return {QStringLiteral("MdE"), 1.0};
    }
    return {QStringLiteral("yMd"), 1.0};
}

QString incomeListAmount(double value)
{
    return NumExtension::isZero(value) ? QStringLiteral("-") : NumExtension::numCurrencyWithCode(value);
}

} // namespace

// `trend` may be null: the list then runs its own query for every group. With a trend, the
// connection is made before the first rows are asked for, so a delivery that comes later still
// arrives.
AnalyseIncomeList::AnalyseIncomeList(const BillQueryFilter &filter, AnalyseDateUnit unit, AnalyseIncomeBarChart *trend,
                                     QWidget *parent)
    : QWidget(parent)
    , filter_(filter)
    , unit_(unit)
    , group_(defaultGroup(unit, isCustomRange(unit, filter)))
    , trend_(trend)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 10, 0, 0);
    if (trend_)
        connect(trend_, &AnalyseIncomeBarChart::rowsDelivered, this, [this](const QList<SQLIncomeBean> &rows) {
            // Checked at each delivery, since the group or unit may have changed after connecting;
            // while the list groups differently, the trend's rows have the wrong periods for it.
            if (sharesTrend())
                takeRows(rows);
        });
    buildIncomeStream();
    rebuild();
    // The head and the bands are shades of the theme, the amounts its colours.
    ThemeFollow::rebuildOnChange(this, [this] { rebuild(); });
}

AnalyseIncomeList::~AnalyseIncomeList() = default;

bool AnalyseIncomeList::isCustomRange(AnalyseDateUnit unit, const BillQueryFilter &filter)
{
    // One bound is enough to make the range custom. All without any bound is the plain view over
    // all years.
    return unit == AnalyseDateUnit::All && (filter.range.start || filter.range.end);
}

// For a quarter this gives months while the trend queries days, so the two cannot share rows
// there. Year (months), Month and Week (days) and a custom range (days at first) do match the
// trend.
GroupUnit AnalyseIncomeList::defaultGroup(AnalyseDateUnit unit, bool customRange)
{
    if (customRange)
        return GroupUnit::day;
    switch (unit) {
    case AnalyseDateUnit::All:
        return GroupUnit::year;
    case AnalyseDateUnit::Year:
    case AnalyseDateUnit::Quarter:
        return GroupUnit::month;
    case AnalyseDateUnit::Month:
    case AnalyseDateUnit::Week:
        break;
    }
    return GroupUnit::day;
}

// Counts the periods the average is divided by, including those without bills. Running years,
// quarters, months and weeks count only up to `now`, so that days to come do not lower the
// average. 0 means that there is no divisor and entries() leaves the average out.
int AnalyseIncomeList::avgDays(AnalyseDateUnit unit, const BillDateRange &range, GroupUnit group, bool customRange,
                               const QDateTime &now)
{
    if (!range.start || !range.end)
        return 0;
    const QDate start = range.start->date();
    // Ends are exclusive: the range's last day is the one before.
    const QDate last = range.end->addMSecs(-1).date();
    if (customRange || unit == AnalyseDateUnit::All) {
        // From 1 March to the exclusive end 4 March, the last day is 3 March: 2 days apart plus 1
        // gives 3.
        if (group == GroupUnit::day)
            return int(start.daysTo(last)) + 1;
        // Both end months count, even if only partly covered. From November 2023 to the exclusive
        // end 1 February 2024: 12 + 1 - 11 + 1 = 3.
        if (group == GroupUnit::month)
            return (last.year() - start.year()) * 12 + last.month() - start.month() + 1;
        return last.year() - start.year() + 1;
    }
    switch (unit) {
    case AnalyseDateUnit::Year:
        // In May the current year is divided by 5, any other year by 12.
        return start.year() == now.date().year() ? now.date().month() : 12;
    case AnalyseDateUnit::Quarter: {
        const QDateTime quarter = DateTimeUtils::startOfCalendarQuarter(*range.start);
        // In May the quarter starts in April, so 5 - 4 + 1 = 2 months have begun.
        if (quarter == DateTimeUtils::startOfCalendarQuarter(now))
            return now.date().month() - quarter.date().month() + 1;
        return 3;
    }
    case AnalyseDateUnit::Month:
    case AnalyseDateUnit::Week:
        // Days since the start, today included, while the range holds today.
        if (now >= *range.start && now < *range.end)
            return int(start.daysTo(now.date())) + 1;
        // A month or week that does not hold today is divided by its full length.
        return int(start.daysTo(last)) + 1;
    case AnalyseDateUnit::All:
        break;
    }
    return 0;
}

// Puts the total first, the average second if there is one, and then the periods in the order of
// the rows. `now` is a parameter so that the result depends on the arguments alone.
QList<AnalyseIncomeEntry> AnalyseIncomeList::entries(const QList<SQLIncomeBean> &rows, AnalyseDateUnit unit,
                                                     const BillDateRange &range, GroupUnit group, bool customRange,
                                                     const QDateTime &now)
{
    QList<AnalyseIncomeEntry> list;
    for (const SQLIncomeBean &row : rows)
        list.append({row.date, row.income, row.payout, row.count});
    // Without rows there is no total line either, and rebuild() shows the empty view.
    if (list.isEmpty())
        return list;
    AnalyseIncomeEntry total {QStringLiteral("total"), 0, 0, 0};
    for (const AnalyseIncomeEntry &entry : std::as_const(list)) {
        total.income += entry.income;
        total.payout += entry.payout;
        total.count += entry.count;
    }
    // The divisor is the length of the range and not the number of rows: 300 spent on a single day
    // of a past 30-day month averages 10 a day.
    int d = avgDays(unit, range, group, customRange, now);
    // Without a range avgDays() returns 0, so the years that have rows are counted instead. With a
    // single year the average would only repeat the total, so it is left out.
    if (unit == AnalyseDateUnit::All && !customRange && list.size() >= 2)
        d = int(list.size());
    list.prepend(total);
    // Amounts are divided, while the count stays that of all bills.
    if (d > 0)
        list.insert(1, {QStringLiteral("avg"), total.income / d, total.payout / d, total.count});
    return list;
}

// Builds the arguments of the bill list for the period that `date` lies in. The period has to be
// the one the lines are grouped by: the chosen group in a custom range, otherwise what
// defaultGroup() gives for the unit.
AnalyseBillListArgs AnalyseIncomeList::rowTap(AnalyseDateUnit unit, GroupUnit group, bool customRange,
                                              const QDate &date, const BillQueryFilter &filter)
{
    GroupUnit period = GroupUnit::day;
    if (customRange)
        period = group;
    else if (unit == AnalyseDateUnit::Year || unit == AnalyseDateUnit::Quarter)
        period = GroupUnit::month;
    else if (unit == AnalyseDateUnit::All)
        period = GroupUnit::year;
    AnalyseBillListArgs args;
    BillDateRange range;
    switch (period) {
    case GroupUnit::day:
        // A single day has no unit of its own, so it is passed as All with a range of one day.
        args.unit = AnalyseDateUnit::All;
        range = {roundDate(date), roundDate(date.addDays(1))};
        break;
    case GroupUnit::month:
        args.unit = AnalyseDateUnit::Month;
        range = {AnalyseBase::midnightOf(date.year(), date.month(), 1),
                 AnalyseBase::midnightOf(date.year(), date.month() + 1, 1)};
        break;
    case GroupUnit::year:
        args.unit = AnalyseDateUnit::Year;
        range = {AnalyseBase::midnightOf(date.year(), 1, 1), AnalyseBase::midnightOf(date.year() + 1, 1, 1)};
        break;
    }
    // The first and last period may reach beyond the filter. With a filter from 10 March, a tap on
    // March opens 10 March to 1 April, so the bills listed are those summed in the line. The cases
    // above set both bounds, which the dereferences here rely on.
    if (filter.range.start && *filter.range.start > *range.start)
        range.start = filter.range.start;
    if (filter.range.end && *filter.range.end < *range.end)
        range.end = filter.range.end;
    args.sourceType = SourceType::All;
    args.filter = filter.copyWith({.range = range});
    // The key holds the unit and both bounds after the cut, so the same month under two different
    // filter ranges can get two keys.
    args.key = QStringLiteral("income-list-%1-%2-%3")
                   .arg(analyseDateUnitName(args.unit))
                   .arg(range.start ? range.start->toMSecsSinceEpoch() : -1)
                   .arg(range.end ? range.end->toMSecsSinceEpoch() : -1);
    return args;
}

bool AnalyseIncomeList::sameFilter(const BillQueryFilter &a, const BillQueryFilter &b)
{
    const auto sameInstant = [](const std::optional<QDateTime> &x, const std::optional<QDateTime> &y) {
        // Two open bounds are equal, and an open one never equals a set one. Set bounds are
        // compared as instants, so the same moment in two time zones counts as equal.
        return x.has_value() == y.has_value() && (!x || x->toMSecsSinceEpoch() == y->toMSecsSinceEpoch());
    };
    return sameInstant(a.range.start, b.range.start) && sameInstant(a.range.end, b.range.end)
        && a.excludeBudget == b.excludeBudget && a.bids == b.bids && a.cids == b.cids && a.tids == b.tids
        && a.memberIds == b.memberIds && a.payerMids == b.payerMids && a.contactIds == b.contactIds
        && a.tagIds == b.tagIds && a.merchantIds == b.merchantIds;
}

// The trend has to get the new inputs before this call; otherwise currentRows() could still hand
// out the rows of the previous filter.
void AnalyseIncomeList::setInputs(const BillQueryFilter &filter, AnalyseDateUnit unit)
{
    // Compared before the fields are overwritten. The new filter is stored even when nothing
    // differs, as a tap reads filter_ at the time it happens.
    const bool same = unit == unit_ && sameFilter(filter_, filter);
    filter_ = filter;
    unit_ = unit;
    if (same)
        return;
    // A change of inputs drops the group picked in the control and returns to the default one.
    group_ = defaultGroup(unit_, isCustomRange(unit_, filter_));
    buildIncomeStream();
    rebuild();
}

void AnalyseIncomeList::setGroup(GroupUnit group)
{
    if (group == group_)
        return;
    group_ = group;
    buildIncomeStream();
    rebuild();
}

// Depends on group_ and unit_, so both must be set before buildIncomeStream() asks. In a custom
// range the answer is yes for days and no once months or years are picked.
bool AnalyseIncomeList::sharesTrend() const
{
    return trend_ && group_ == AnalyseIncomeBarChart::groupOf(unit_);
}

void AnalyseIncomeList::takeRows(const QList<SQLIncomeBean> &rows)
{
    rows_ = rows;
    delivered_ = true;
    rebuild();
}

void AnalyseIncomeList::buildIncomeStream()
{
    // Rows of the previous inputs or group must not stay: their keys would be parsed with the
    // pattern of the new group. Until new rows arrive the list is empty.
    rows_.clear();
    delivered_ = false;
    if (sharesTrend()) {
        // The page gave the trend these inputs first: it either holds their
        // rows already or delivers them with its query.
        incomeStream_.reset();
        if (const QList<SQLIncomeBean> *rows = trend_->currentRows()) {
            rows_ = *rows;
            delivered_ = true;
        }
        return;
    }
    // Uses the trend's own statement with another group, so both views sum the same bills.
    // Assigning the stream replaces the one of the previous group.
    incomeStream_ = BillController::instance().queryIncomeStream(AnalyseIncomeBarChart::periodQuery(filter_, group_));
    incomeStream_->listen(this, [this](const QList<SQLIncomeBean> &rows) { takeRows(rows); });
}

void AnalyseIncomeList::rebuild()
{
    // Everything is built anew from the fields. The tap widgets in periodRows_ belonged to the old
    // body, so the list is cleared before anything can use them.
    delete body_;
    periodRows_.clear();
    const bool custom = isCustomRange(unit_, filter_);
    // The time is read at each build, so the divisor of a running period is brought up to date
    // whenever the list is redrawn.
    entries_ = entries(rows_, unit_, filter_.range, group_, custom, DateTimeUtils::now());
    const StandardThemeData &theme = AppTheme::instance().installed();
    const QColor foreground = palette().color(QPalette::WindowText);
    const QColor incomeColor = DataCenter::instance().incomeColor().value_or(DataCenter::instance().upColor());
    const QColor payoutColor = DataCenter::instance().payoutColor().value_or(DataCenter::instance().downColor());
    const auto [skeleton, share] = incomeListFormats(unit_, group_, custom);
    // The cast cuts 1 / 0.4 = 2.5 down to 2: a short date label gets half the width of an amount
    // column. A share of 1.0 makes all four columns equal.
    const int amountWeight = int(1 / share);
    const QString language = DataCenter::instance().languageCode();

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *trailing = nullptr;
    // Only a custom range lets the user pick the group; for the other units it follows from the
    // unit.
    if (custom) {
        ZySlidingControlOptions options;
        options.fixedWidth = 40;
        options.height = 28;
        auto *groups = ZySlidingControl::create<int>(
            int(group_), [this](const int &group) { setGroup(GroupUnit(group)); },
            {{int(GroupUnit::year), translate(QStringLiteral("年"))},
             {int(GroupUnit::month), translate(QStringLiteral("月"))},
             {int(GroupUnit::day), translate(QStringLiteral("日"))}},
            options);
        groups->setObjectName(QStringLiteral("groupControl"));
        trailing = groups;
    }
    auto *titleRow = new QWidget;
    auto *titleLayout = new QVBoxLayout(titleRow);
    titleLayout->setContentsMargins(12, 0, 12, 0);
    titleLayout->addWidget(AnalyseBase::buildTitle(
        new ZyIconView(AppIcon::receipt, 18),
        translateArgs(QStringLiteral("%s账单汇总"), {custom ? QString() : analyseDateUnitDesc(unit_)}), trailing));
    column->addWidget(titleRow);

    auto *heads = new QWidget;
    heads->setAutoFillBackground(true);
    QPalette headPalette = heads->palette();
    headPalette.setColor(QPalette::Window, theme.dark ? QColor(0, 0, 0, 97) : QColor(0xFFEEEEEE));
    heads->setPalette(headPalette);
    heads->setFixedHeight(36);
    auto *headLayout = new QHBoxLayout(heads);
    headLayout->setContentsMargins(8, 0, 8, 0);
    const QStringList titles
        = {QStringLiteral("日期"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("结余")};
    for (int i = 0; i < titles.size(); ++i)
        headLayout->addWidget(
            PageKit::text(translate(titles.at(i)),
                          PageKit::TextLook {
                              .size = 14, .weight = QFont::Bold, .color = foreground, .alignment = Qt::AlignCenter}),
            i == 0 ? 1 : amountWeight);
    column->addWidget(heads);

    // Also shown while the first rows are still awaited, as entries_ is empty then too.
    if (entries_.isEmpty()) {
        column->addSpacing(20);
        EmptyViewOptions emptyOptions;
        emptyOptions.title = translate(QStringLiteral("暂无数据"));
        auto *empty = new EmptyView(emptyOptions);
        empty->setFixedHeight(200);
        column->addWidget(empty);
        column->addSpacing(20);
    }
    const QString keyPattern = incomeListKeyPattern(group_);
    for (int i = 0; i < entries_.size(); ++i) {
        const AnalyseIncomeEntry &entry = entries_.at(i);
        QString label;
        std::optional<QDate> date;
        // The total and the average carry a word as key instead of a date. They leave `date` unset
        // and so get no tap.
        if (entry.key == QStringLiteral("total")) {
            label = translate(QStringLiteral("总计"));
        } else if (entry.key == QStringLiteral("avg")) {
            // The name of the average must agree with the divisor from avgDays(): days for Month
            // and Week, months for Year and Quarter, years for All, and the chosen group in a
            // custom range.
            QString average = QStringLiteral("日均");
            if (custom)
                average = group_ == GroupUnit::year ? QStringLiteral("年均")
                    : group_ == GroupUnit::month    ? QStringLiteral("月均")
                                                    : QStringLiteral("日均");
            else if (unit_ == AnalyseDateUnit::Year || unit_ == AnalyseDateUnit::Quarter)
                average = QStringLiteral("月均");
            else if (unit_ == AnalyseDateUnit::All)
                average = QStringLiteral("年均");
            label = translate(average);
        } else {
            // Parts that the pattern lacks default to 1, so "2024-03" becomes 1 March 2024, which
            // is enough for rowTap() to find the month.
            const QDate parsed = QDate::fromString(entry.key, keyPattern);
            if (parsed.isValid()) {
                date = parsed;
                label = formatDateSkeleton(parsed, skeleton, language);
            }
        }
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("incomeListRow"));
        // Every second line gets a band, counted from the total at 0, so the average or, without
        // one, the first period is shaded.
        if (i % 2 == 1) {
            row->setAutoFillBackground(true);
            QPalette band = row->palette();
            band.setColor(QPalette::Window, theme.dark ? QColor(0, 0, 0, 31) : QColor(0xFFFAFAFA));
            row->setPalette(band);
        }
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(8, 8, 8, 8);
        // Computed per line, so on the average line it is the average balance. A negative one
        // takes the expense colour.
        const double balance = entry.income - entry.payout;
        rowLayout->addWidget(
            PageKit::text(label, PageKit::TextLook {.size = 12, .color = foreground, .alignment = Qt::AlignCenter}), 1);
        rowLayout->addWidget(
            PageKit::text(incomeListAmount(entry.income),
                          PageKit::TextLook {.size = 12, .color = incomeColor, .alignment = Qt::AlignCenter}),
            amountWeight);
        rowLayout->addWidget(
            PageKit::text(incomeListAmount(entry.payout),
                          PageKit::TextLook {.size = 12, .color = payoutColor, .alignment = Qt::AlignCenter}),
            amountWeight);
        rowLayout->addWidget(PageKit::text(incomeListAmount(balance),
                                           PageKit::TextLook {.size = 12,
                                                              .color = balance < 0 ? payoutColor : incomeColor,
                                                              .alignment = Qt::AlignCenter}),
                             amountWeight);
        if (date) {
            // The tap keeps its own copy of the date and of `custom`, as the locals are gone by
            // then; unit, group and filter are read from the view when it happens.
            const QDate tapped = *date;
            auto *tap = new ZyGestureDetector(row, [this, tapped, custom] {
                AnalyseBillListPage::open(this, rowTap(unit_, group_, custom, tapped, filter_));
            });
            tap->setFocusPolicy(Qt::StrongFocus);
            tap->setCursor(Qt::PointingHandCursor);
            periodRows_.append(tap);
            column->addWidget(tap);
        } else {
            column->addWidget(row);
        }
    }
    column->addSpacing(12);
    body_ = AnalyseBase::buildBox(content, QMargins(0, 0, 0, 8));
    layout_->addWidget(body_);
}
