/*
 * Works out a credit account's statement and repayment dates from its stored day codes, then
 * builds day counts, the reminder test and the tile hint on them. Statement dates come first,
 * repayDateFor derives a repayment date from one of them, and creditDays picks the counts that
 * noticeRepay and tipText read. The remaining functions give the share of the limit in use,
 * display texts and text matching.
 */
#include "core/db/beans/cash_dates.h"

#include "common/translation_service.h"
#include "common/clock.h"

#include <algorithm>
#include <cmath>

namespace CashDates {
namespace {

// No month has a day 32, so the code cannot collide with a real day.
constexpr int kMonthEnd = 32;
// Repayment codes above this count days after the statement: 120 means 20 days later.
constexpr int kAfterStatement = 100;
constexpr qint64 kDefaultColor = 0xFFE9765B;

QDate today()
{
    return Clock::now().date();
}

// Day `day` of the month `monthOffset` months from `anchor`'s; day 0 is the
// last day of the month before, as in a rolled-over calendar date.
QDate dayOfMonth(const QDate &anchor, int monthOffset, int day)
{
    // Starting from the first keeps addMonths from shortening the date; a day past the month's end
    // rolls over instead. Day 31 of a 28-day February gives 3 March.
    const QDate first = QDate(anchor.year(), anchor.month(), 1).addMonths(monthOffset);
    return first.addDays(day - 1);
}

QDate lastDayOfMonth(const QDate &anchor, int monthOffset)
{
    return dayOfMonth(anchor, monthOffset + 1, 0);
}

int statementDay(const CashBean &cash)
{
    // Reads outDay without a check, so callers must first make sure it is set. Only the last two
    // digits count.
    return static_cast<int>(*cash.outDay % 100);
}

QString dayWords(int days)
{
    switch (days) {
    case 0:
        return translate(QStringLiteral("今天"));
    case 1:
        return translate(QStringLiteral("明天"));
    case 2:
        return translate(QStringLiteral("后天"));
    default:
        return translateArgs(QStringLiteral("%s天后"), {QString::number(days)});
    }
}

QString monthlyDayDesc(qint64 day)
{
    if (day == kMonthEnd)
        return translate(QStringLiteral("每月月末"));
    return translateArgs(QStringLiteral("每月%s日"), {QString::number(day)});
}

} // namespace

std::optional<QDate> lastOutDate(const CashBean &cash)
{
    if (!cash.outDay)
        return std::nullopt;
    const QDate t = today();
    const int d = statementDay(cash);
    if (d == kMonthEnd)
        return lastDayOfMonth(t, -1);
    // On the statement day itself the new period has already begun. With day 10, 9 May gives 10
    // April and 10 May gives 10 May.
    return dayOfMonth(t, t.day() < d ? -1 : 0, d);
}

std::optional<QDate> currentOutDate(const CashBean &cash)
{
    if (!cash.outDay)
        return std::nullopt;
    const QDate t = today();
    const int d = statementDay(cash);
    if (d == kMonthEnd)
        return lastDayOfMonth(t, 0);
    // Mirrors lastOutDate so that the two stay one month apart: with day 10, 9 May gives 10 May,
    // but 10 May gives 10 June.
    return dayOfMonth(t, t.day() < d ? 0 : 1, d);
}

std::optional<QDate> repayDateFor(const CashBean &cash, const std::optional<QDate> &statement, const QDate &today)
{
    if (!cash.repayDay || !statement)
        return std::nullopt;
    const qint64 r = *cash.repayDay;
    if (r > kAfterStatement)
        return statement->addDays(r % 100);
    if (r == kMonthEnd)
        return lastDayOfMonth(*statement, 0);
    const QDate sameMonth = dayOfMonth(*statement, 0, static_cast<int>(r));
    // A day already past moves to the month after the statement. For a statement of 20 May and
    // repayment day 5, seen on 21 May, 5 May is over, so the result is 5 June.
    return sameMonth < today ? dayOfMonth(*statement, 1, static_cast<int>(r)) : sameMonth;
}

std::optional<QDate> lastRepayDate(const CashBean &cash)
{
    return repayDateFor(cash, lastOutDate(cash), today());
}

std::optional<QDate> currentRepayDate(const CashBean &cash)
{
    return repayDateFor(cash, currentOutDate(cash), today());
}

std::array<int, 2> creditDays(const CashBean &cash)
{
    std::array<int, 2> days {-1, -1};
    if (!cash.isCredit)
        return days;
    const QDate t = today();
    // The added day lets a repayment that falls on the statement date itself compare as the
    // earlier one in tipText.
    if (const auto statement = currentOutDate(cash))
        days[0] = static_cast<int>(t.daysTo(*statement)) + 1;
    auto repay = currentRepayDate(cash);
    if (!repay)
        return days;
    // The previous statement's repayment comes first while it is not yet past. With statement day
    // 10 and repayment code 120, on 15 May the last statement is due on 30 May, so that replaces
    // 30 June and the count is 15.
    if (const auto last = lastRepayDate(cash); last && *last >= t)
        repay = last;
    days[1] = static_cast<int>(t.daysTo(*repay));
    return days;
}

bool noticeRepay(const CashBean &cash)
{
    if (!cash.isCredit)
        return false;
    const int repay = creditDays(cash)[1];
    // The lower bound keeps out -1, which stands for no repayment date.
    return repay >= 0 && repay <= 3;
}

QString tipText(const CashBean &cash)
{
    if (!cash.isCredit)
        return {};
    const auto [statement, repay] = creditDays(cash);
    const QString statementHint
        = statement < 0 ? QString() : translateArgs(QStringLiteral("%s出账"), {dayWords(statement)});
    // The repayment is shown only when its count is below the statement's.
    if (repay < 0 || repay >= statement)
        return statementHint;
    return translateArgs(QStringLiteral("%s还款"), {dayWords(repay)});
}

double percentage(const CashBean &cash)
{
    const double balance = cash.balance();
    if (balance >= 0.0 || !cash.creditLimit)
        return 0.0;
    const double limit = *cash.creditLimit;
    const double usable = limit - cash.lockLimit;
    // With no usable limit left, any debt counts as full use, which also avoids dividing by zero.
    if (std::abs(usable) < 1e-10 || cash.lockLimit > limit)
        return 1.0;
    // A limit of 10000 with 2000 held leaves 8000, so a balance of -4000 gives 0.5.
    return std::min(1.0, std::abs(balance) / usable);
}

QString outDayDesc(const CashBean &cash)
{
    if (!cash.outDay)
        return {};
    return monthlyDayDesc(statementDay(cash));
}

QString repayDayDesc(const CashBean &cash)
{
    if (!cash.repayDay)
        return {};
    if (*cash.repayDay > kAfterStatement)
        return translateArgs(QStringLiteral("账单日后%s天"), {QString::number(*cash.repayDay % 100)});
    return monthlyDayDesc(*cash.repayDay);
}

QString nameDesc(const CashBean &cash)
{
    if (cash.cardNo && cash.cardNo->size() >= 4)
        return cash.name + QLatin1Char('(') + cash.cardNo->right(4) + QLatin1Char(')');
    return cash.name;
}

QString nameForBillCard(const CashBean &cash)
{
    return cash.isCredit ? u'[' + translate(QStringLiteral("信用卡")) + QStringLiteral("] ") + cash.name : cash.name;
}

qint64 backgroundColor(const CashBean &cash)
{
    return cash.customColor.value_or(kDefaultColor);
}

bool isSimilarName(const CashBean &cash, const QString &text)
{
    // Looks for the name inside the text, the reverse of isSimilarCardNo; an empty name therefore
    // matches every text.
    return text.contains(cash.name);
}

bool isSimilarCardNo(const CashBean &cash, const QString &text)
{
    return cash.name.contains(text) || (cash.cardNo && cash.cardNo->contains(text));
}

CashBean copy(const CashBean &cash)
{
    CashBean result = cash;
    result.lockLimit = 0.0;
    return result;
}

} // namespace CashDates
