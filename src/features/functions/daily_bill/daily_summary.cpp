/*
 * Turns bills into the figures of a receipt and works out the bounds of the day, week, month or
 * year it covers. Bills pass through fromBills, fromAmounts and fromFigures in turn, and the last
 * does the grouping, totals and sorting, so a caller may enter at any of the three. The summary
 * does not compare bills with the period: selectedDate only makes the receipt number, and the
 * caller passes in the bills that belong. Periods and receipt numbers read the unit through one
 * helper, so an unknown unit means a day in both. Nothing is kept between calls except the list of
 * slogans.
 */
#include "features/functions/daily_bill/daily_summary.h"

#include "core/managers/bill_controller.h"

#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/managers/bill_type_manager.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// Refunds beyond a category's spending turn its row around; a rest smaller
// than this is rounding noise and keeps the row's kind.
constexpr double kReceiptFlipThreshold = 1e-10;

// Maps any value other than week, month or year to day. The switches below run on its result,
// which is why their default branch can serve as the day case.
int knownReceiptUnit(int unit)
{
    return unit == ReceiptUnit::week || unit == ReceiptUnit::month || unit == ReceiptUnit::year ? unit
                                                                                                : ReceiptUnit::day;
}

BillTypeBean unknownReceiptType()
{
    // The tid stays at the bean's default, so figures whose type cannot be found get the same row
    // key and end up in one row.
    BillTypeBean placeholder;
    placeholder.name = translate(QStringLiteral("未知"));
    placeholder.icon = QStringLiteral("qita");
    return placeholder;
}

BillTypeBean receiptTypeOf(std::optional<qint64> tid)
{
    // A bill without a tid is looked up as 0, and a failed lookup gives the placeholder, so
    // callers always have a type to name the row with.
    if (std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(tid.value_or(0)))
        return *type;
    return unknownReceiptType();
}

} // namespace

// ---- periods ----

QDateTime ReceiptPeriods::weekStart(const QDateTime &date)
{
    const QDate day = date.date();
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so weeks start on Monday. Wednesday 15 May
    // 2024 moves by 1 - 3 = -2 days to the 13th, and Sunday the 19th by 1 - 7 = -6 to the same
    // Monday.
    return roundDate(day.addDays(1 - day.dayOfWeek()));
}

QDateTime ReceiptPeriods::weekEnd(const QDateTime &date)
{
    // This is the week's last day itself, Sunday, unlike the second value of periodOf, which
    // already lies in the next week.
    return roundDate(weekStart(date).date().addDays(6));
}

// The three values are the first day, the first day of the next period, and the last day inside
// this one. Treat the second as an exclusive bound, or bills of the following day slip in.
ReceiptPeriod ReceiptPeriods::periodOf(const QDateTime &date, int unit)
{
    const QDate day = date.date();
    switch (knownReceiptUnit(unit)) {
    case ReceiptUnit::week: {
        const QDate first = weekStart(date).date();
        return {roundDate(first), roundDate(first.addDays(7)), first.addDays(6)};
    }
    case ReceiptUnit::month: {
        const QDate first(day.year(), day.month(), 1);
        // Going to the next month and one day back finds the last day for any month length: for 10
        // February 2024 the values fall on 1 February, 1 March and 29 February.
        return {roundDate(first), roundDate(first.addMonths(1)), first.addMonths(1).addDays(-1)};
    }
    case ReceiptUnit::year: {
        const QDate first(day.year(), 1, 1);
        return {roundDate(first), roundDate(first.addYears(1)), QDate(day.year(), 12, 31)};
    }
    default:
        return {roundDate(day), roundDate(day.addDays(1)), day};
    }
}

QDateTime ReceiptPeriods::align(const QDateTime &date, int unit)
{
    // A day comes back unchanged, with its time of day; the other units move to the start of their
    // period.
    return knownReceiptUnit(unit) == ReceiptUnit::day ? date : periodOf(date, unit).start;
}

QDateTime ReceiptPeriods::step(const QDateTime &date, int unit, bool forward)
{
    const int sign = forward ? 1 : -1;
    const QDate day = date.date();
    switch (knownReceiptUnit(unit)) {
    case ReceiptUnit::year:
        return roundDate(QDate(day.year() + sign, 1, 1));
    case ReceiptUnit::month:
        // Going to the first of the month before adding keeps short months from being a special
        // case: 31 January steps forward to 1 February and 31 March steps back to 1 February.
        return roundDate(QDate(day.year(), day.month(), 1).addMonths(sign));
    case ReceiptUnit::week:
        return roundDate(weekStart(date).date().addDays(7 * sign));
    default:
        // The day step hands on the whole date and time, while the other units restart from the
        // first day of the neighbouring period.
        return DateTimeUtils::addDays(date, sign);
    }
}

// ---- the summary ----

QString DailySummary::receiptNumberOf(const QDateTime &selectedDate, int viewMode)
{
    switch (knownReceiptUnit(viewMode)) {
    case ReceiptUnit::year:
        return selectedDate.toString(QStringLiteral("yyyy"));
    case ReceiptUnit::month:
        return selectedDate.toString(QStringLiteral("yyyyMM"));
    // Day and week both use all eight digits. A week is numbered by the date passed in, so two
    // dates of one week give the same number only if they were aligned first.
    default:
        return selectedDate.toString(QStringLiteral("yyyyMMdd"));
    }
}

DailySummary DailySummary::fromBills(const QList<BillBean> &bills, const QDateTime &selectedDate, bool hideIncome,
                                     int categoryType, int sortType, int viewMode)
{
    QList<BillRealAmount> amounts;
    amounts.reserve(bills.size());
    // A bill that is not countable goes in with amount 0 and its flag off; fromFigures then counts
    // it as left out instead of adding it up.
    for (const BillBean &bill : bills)
        amounts.append({bill.rid.value_or(0), bill.tid, bill.income, bill.amountCountable ? bill.realBaseAmount() : 0,
                        bill.amountCountable});
    return fromAmounts(amounts, selectedDate, hideIncome, categoryType, sortType, viewMode);
}

DailySummary DailySummary::fromAmounts(const QList<BillRealAmount> &bills, const QDateTime &selectedDate,
                                       bool hideIncome, int categoryType, int sortType, int viewMode)
{
    QList<ReceiptFigure> figures;
    figures.reserve(bills.size());
    // One bill is a figure with count 1 whose largest amount is its own amount. Figures that
    // already stand for several bills can go straight to fromFigures.
    for (const BillRealAmount &bill : bills)
        figures.append({bill.tid, bill.income, bill.amountCountable, 1, bill.amount, bill.amount});
    return fromFigures(figures, selectedDate, hideIncome, categoryType, sortType, viewMode);
}

DailySummary DailySummary::fromFigures(const QList<ReceiptFigure> &figures, const QDateTime &selectedDate,
                                       bool hideIncome, int categoryType, int sortType, int viewMode)
{
    DailySummary summary;
    summary.receiptNo = receiptNumberOf(selectedDate, viewMode);
    // Without figures the summary still carries its receipt number, with the other fields at their
    // defaults.
    if (figures.isEmpty())
        return summary;

    QList<CategorySummary> rows;
    QHash<qint64, qsizetype> rowOfKey;
    for (const ReceiptFigure &figure : figures) {
        if (figure.count < 1)
            continue;
        if (figure.income != BillKind::income && figure.income != BillKind::expense)
            continue;
        // Hidden income has to go before the countable check, otherwise unreadable income bills
        // would show up in leftOut although the receipt hides income.
        if (hideIncome && figure.income == BillKind::income)
            continue;
        // Money that cannot be read is no figure of the receipt.
        if (!figure.countable) {
            summary.leftOut += figure.count;
            continue;
        }
        BillTypeBean type = receiptTypeOf(figure.tid);
        // Replaces a subcategory by its parent, one level up, before the key is taken, so siblings
        // add up in one row. A parent that cannot be found gives the placeholder.
        if (categoryType == 1 && type.fatherTid.value_or(0) > 0)
            type = receiptTypeOf(type.fatherTid);
        const qint64 key = type.tid.value_or(0);
        // Only bills that reach a row are counted here; those in leftOut are not part of
        // billCount.
        summary.billCount += figure.count;
        const auto found = rowOfKey.constFind(key);
        if (found == rowOfKey.constEnd()) {
            CategorySummary row;
            // The first figure of a category sets the kind and the name of its row; later ones add
            // only to the numbers.
            row.income = figure.income;
            row.name = categoryType == 2 ? type.fullname() : type.shortname();
            row.count = figure.count;
            row.amount = figure.amount;
            row.maxAmount = figure.maxAmount;
            // Stores the index the row is about to get, so this must come before the append. An
            // index stays valid when the list grows, where a pointer might not; it no longer fits
            // once the rows are sorted.
            rowOfKey.insert(key, rows.size());
            rows.append(row);
            continue;
        }
        CategorySummary &row = rows[*found];
        row.count += figure.count;
        row.amount += figure.amount;
        // When figures merge, the largest single amount is kept, not a sum: amounts 12 and 30 give
        // amount 42 and maxAmount 30.
        row.maxAmount = std::max(row.maxAmount, figure.maxAmount);
    }

    for (CategorySummary &row : rows) {
        // Runs after all figures are added, since only the final sum decides the kind. An expense
        // row of 30 and -50 ends at -20 and becomes an income row of 20; one at -1e-12 stays an
        // expense. The totals are built from the kind after this turn.
        if (row.amount < 0 && std::abs(row.amount) >= kReceiptFlipThreshold) {
            row.income = row.income == BillKind::expense ? BillKind::income : BillKind::expense;
            row.amount = std::abs(row.amount);
        }
        if (row.income == BillKind::expense)
            summary.totalExpense += row.amount;
        else
            summary.totalIncome += row.amount;
    }

    // Any other sortType leaves the rows in the order in which their categories first appeared.
    // The stable sorts also keep that order among equal rows.
    switch (sortType) {
    case 0:
        // QString's operator< compares character codes, not the order of a language, so Chinese
        // names do not come out sorted by pronunciation.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CategorySummary &a, const CategorySummary &b) { return a.name < b.name; });
        break;
    case 1:
        // Largest first, with income and expense rows mixed; rows that changed kind are compared
        // by their new positive amount.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CategorySummary &a, const CategorySummary &b) { return a.amount > b.amount; });
        break;
    case 2:
        std::stable_sort(rows.begin(), rows.end(),
                         [](const CategorySummary &a, const CategorySummary &b) { return a.count > b.count; });
        break;
    default:
        break;
    }
    summary.categories = std::move(rows);
    return summary;
}

const QStringList &receiptSlogans()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The literals are decoded as UTF-8, so the compiler must store them in that encoding.
    // They do not pass through translate and read the same in every language.
    static const QStringList sayings = [] {
        QStringList list;
        for (const char *text : {"记录每一笔小支出，成就更好的自己",
                                 "每一次记账，都是向梦想靠近的一步",
                                 "花得明白，才能过得自在",
                                 "记账不是约束，而是通往自由的路",
                                 "管好钱包，也是在管理人生",
                                 "用心记录，让生活更有方向",
                                 "点滴积累，见证成长的力量",
                                 "每一次记录，都是生活的温度",
                                 "理财从记账开始，幸福从心出发",
                                 "今天的记录，是明天的底气",
                                 "钱花得清楚，心里更踏实",
                                 "记账，让每一分钱都发光",
                                 "生活有记录，梦想更清晰",
                                 "点滴记账，汇聚大智慧",
                                 "掌握开销，掌握人生",
                                 "账本里藏着未来的可能",
                                 "每一笔支出，都是自我了解",
                                 "理财的第一步，就是记账",
                                 "小小记录，大大改变",
                                 "花钱有道，生活无忧",
                                 "记账，是给自己的承诺",
                                 "账目清晰，心情自在",
                                 "认真记录，轻松理财",
                                 "每天记账，月月有收获",
                                 "懂得记账的人，更懂生活",
                                 "花得明白，省得安心",
                                 "记账，让生活有序又美好",
                                 "用账本照亮未来的路",
                                 "财富从记录开始",
                                 "一点一滴，都值得被记录",
                                 "账本里的智慧，决定生活的高度",
                                 "记账，让梦想不再遥远",
                                 "消费透明，心更自由",
                                 "每天记账，积累幸福",
                                 "账单里的故事，你是主角",
                                 "管理开销，就是管理生活",
                                 "用记账，掌握生活节奏",
                                 "账本，让钱生智慧",
                                 "记录生活，享受人生",
                                 "花小钱，看大世界",
                                 "精打细算，也是一种态度",
                                 "记账，是对未来的负责",
                                 "账本里的坚持，换来安心",
                                 "每天一点记录，每月大大收获",
                                 "有账可依，生活更踏实",
                                 "理性消费，智慧生活",
                                 "点滴积累，成就财富自由",
                                 "记账，让每一天都有方向",
                                 "钱花得明白，日子才自在",
                                 "账本，是通向自由的地图",
                                 "认真记账，快乐生活",
                                 "写下支出，也是在书写生活的节奏",
                                 "懂得记录，才能更懂自己",
                                 "每一笔账单，都是成长的印记",
                                 "把钱用在心上，生活更有方向",
                                 "小数目，大智慧，记账是一种修行",
                                 "不怕花钱，只怕不清楚",
                                 "让花销有迹可循，让人生有迹可依",
                                 "从记录开始，让未来更轻盈",
                                 "账本，是生活的另一面镜子",
                                 "清楚花费，也清楚梦想的距离",
                                 "一笔一划，写下生活的故事",
                                 "生活的秩序，从记账开始",
                                 "每一次输入，都是自律的注脚",
                                 "把散乱的花费，变成有序的安心",
                                 "今天的用心，成就明天的底气",
                                 "会花的人，也最懂珍惜",
                                 "让数字诉说生活，让记录成为温暖",
                                 "账单不是冷冰冰的数字，是生活的呼吸",
                                 "记录花费，也记录成长",
                                 "让每一分钱都为你而动",
                                 "你花的每一笔，都在定义生活的样子",
                                 "小小的记账习惯，藏着大大的未来",
                                 "不让金钱流走无声，让生活更有声",
                                 "花得有意识，活得更自信",
                                 "管理钱，也是管理生活的温度",
                                 "让每一天的收支，都有意义",
                                 "记账不是麻烦，是生活的温柔仪式",
                                 "简单几步，让财务更清晰",
                                 "记录花费，留住生活的痕迹",
                                 "一笔一划，刻下人生的节奏",
                                 "从一笔支出开始，遇见更好的自己",
                                 "钱会说话，而你要懂得倾听",
                                 "生活的美好，从管理开始",
                                 "懂得记录，就懂得生活",
                                 "每一笔开销，都是一段故事",
                                 "把开销变成智慧，把记录变成习惯",
                                 "账本，是你和未来的对话",
                                 "一点点积累，一点点靠近目标",
                                 "小账本，大梦想",
                                 "每一次记录，都是未来的礼物",
                                 "让花销透明，生活才更明亮",
                                 "细数支出，也数一数幸福",
                                 "坚持记账，让生活更安心",
                                 "记录让心更静，财更清",
                                 "学会管理金钱，也是在管理自己",
                                 "记下支出，也记下生活的脚步",
                                 "一笔笔账，汇成人生的风景",
                                 "花有度，心自安",
                                 "每一次账单，都是自律的印章",
                                 "记录金钱的流向，也记录幸福的方向"})
            list.append(QString::fromUtf8(text));
        return list;
    }();
    return sayings;
}
