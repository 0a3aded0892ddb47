/*
 * Turns a recurring row and its repeat rule into display text, a starting point for the engine's
 * date search, and a fresh duplicate. The stepping itself is done by RecycleDate::nextDate;
 * getExecutionSearchStart picks a point from which that stepping can land on the start date
 * itself. applyStartTime gives both ways of finding that point the start date's clock time.
 * Nothing here changes the row passed in.
 */
#include "core/db/beans/recycle_bill_ops.h"

#include "core/core_settings.h"
#include "common/translation_service.h"
#include "common/date_time_utils.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/fixed_deposit_calculator.h"

#include <QStringList>

namespace RecycleBillOps {
namespace {

// An empty list counts as an interval of 1; calling first() on it would be invalid.
int firstValue(const RecycleDate &rule)
{
    return rule.values.isEmpty() ? 1 : rule.values.first();
}

QString everyN(int n, const char *one, const char *many)
{
    if (n == 1)
        return translate(QString::fromUtf8(one));
    return translateArgs(QString::fromUtf8(many), {QString::number(n)});
}

} // namespace

QString title(const RecycleDate &rule)
{
    switch (rule.unit) {
    case RecycleUnit::day:
        return everyN(firstValue(rule), "每天", "每%s天");
    case RecycleUnit::week: {
        static const char *const names[] = {"一", "二", "三", "四", "五", "六", "日"};
        QStringList days;
        for (const int value : rule.values) {
            // Guards the names array: a 0 or an 8 is left out of the text, while 1 and 3 give
            // “每周一,三”.
            if (value >= 1 && value <= 7)
                days << translate(QString::fromUtf8(names[value - 1]));
        }
        return translateArgs(QStringLiteral("每周%s"), {days.join(QLatin1Char(','))});
    }
    case RecycleUnit::month: {
        QStringList days;
        for (const int value : rule.values) {
            days << (value == 32 ? translate(QStringLiteral("最后一天"))
                                 : translateArgs(QStringLiteral("%s日"), {QString::number(value)}));
        }
        return translateArgs(QStringLiteral("每月%s"), {days.join(QLatin1Char(','))});
    }
    case RecycleUnit::quarter:
        return everyN(firstValue(rule), "每季度", "每%s季度");
    case RecycleUnit::year:
        return everyN(firstValue(rule), "每年", "每%s年");
    }
    return {};
}

QString nextDateDesc(const RecycleBillBean &row)
{
    const std::optional<QDateTime> next = row.nextDate();
    if (!next)
        return {};
    const QString language = coreSettings().languageCode();
    QString text = next->date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ');
    // Midnight is taken as no particular hour, so the weekday is shown in its place; a run at
    // 08:30 reads “2024-05-01 08:30”.
    if (next->time() == QTime(0, 0))
        text += formatDateSkeleton(next->date(), QStringLiteral("E"), language);
    else
        text += next->time().toString(QStringLiteral("HH:mm"));
    return translateArgs(QStringLiteral("下一笔将在（%s）自动生成"), {text});
}

QDateTime applyStartTime(const RecycleBillBean &row, const QDateTime &t)
{
    if (!row.startDate)
        return t;
    QDateTime startTime = *row.startDate;
    const QTime time = startTime.time();
    // Drops the milliseconds: a start at 09:30:15.250 yields 09:30:15.
    startTime.setTime(QTime(time.hour(), time.minute(), time.second()));
    // Moved onto t's date by the calendar: a time that a daylight-saving jump
    // skips on that date lands past the jump instead of being no time at all.
    return DateTimeUtils::copyWith(startTime, t.date().year(), t.date().month(), t.date().day());
}

std::optional<QDateTime> getExecutionSearchStart(const RecycleBillBean &row)
{
    if (!row.startDate)
        return std::nullopt;
    // After a run the search goes on from its date; the start date then supplies just the clock
    // time.
    if (row.lastExcuteDate)
        return applyStartTime(row, *row.lastExcuteDate);
    const QDateTime &start = *row.startDate;
    const int n = firstValue(row.date);
    QDateTime from;
    // Steps back by what RecycleDate::nextDate will add. A 3-day rule from 10 May begins at 7 May,
    // so the first run is 10 May. Weekly and monthly rules scan from the following day, so one day
    // back is enough to have the start date itself tested.
    switch (row.date.unit) {
    case RecycleUnit::day:
        from = DateTimeUtils::addDays(start, -n);
        break;
    case RecycleUnit::week:
    case RecycleUnit::month:
        from = DateTimeUtils::addDays(start, -1);
        break;
    case RecycleUnit::quarter:
        from = DateTimeUtils::addMonths(start, -3 * n);
        break;
    case RecycleUnit::year:
        from = DateTimeUtils::addYears(start, -n);
        break;
    }
    return applyStartTime(row, from);
}

RecycleBillBean copy(const RecycleBillBean &row)
{
    // rbid and lastExcuteDate stay unset, so the copy is unsaved and its search begins from the
    // start date again.
    RecycleBillBean result;
    result.name = row.name;
    result.bill = row.bill.copy();
    result.date = row.date;
    result.startDate = row.startDate;
    result.endDate = row.endDate;
    result.sort = row.sort;
    result.type = row.type;
    result.state = 0;
    if (row.type == 1) {
        FixedDepositExtra extra = DepositSettings::copy(row.fixedDeposit());
        DepositSettings::setSettleDate(extra, std::nullopt);
        DepositSettings::setSettleRids(extra, std::nullopt);
        DepositSettings::setNotification(extra, std::nullopt);
        result.setFixedDeposit(extra);
    } else {
        result.extra = row.extra;
    }
    return result;
}

} // namespace RecycleBillOps
