#pragma once

#include "core/db/beans/cash_bean.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

// Values derived from an account record: the statement and repayment dates of
// a credit account, its tile hint, the share of its limit in use and its
// display texts. Everything reads "today" from the clock and counts in
// calendar dates, so a daylight-saving change never shifts a day.
namespace CashDates {

// The statement date that opened the current statement period.
std::optional<QDate> lastOutDate(const CashBean &cash);
// The next statement date (today on a month-end statement day).
std::optional<QDate> currentOutDate(const CashBean &cash);
std::optional<QDate> lastRepayDate(const CashBean &cash);
std::optional<QDate> currentRepayDate(const CashBean &cash);
// The repayment date that belongs to `statement`, as seen on `today`.
std::optional<QDate> repayDateFor(const CashBean &cash, const std::optional<QDate> &statement, const QDate &today);

// Days until the next statement (a statement tomorrow counts 2) and days
// until the next repayment; -1 where there is none.
std::array<int, 2> creditDays(const CashBean &cash);
bool noticeRepay(const CashBean &cash);
QString tipText(const CashBean &cash);
// Share of the usable credit limit in use, between 0 and 1.
double percentage(const CashBean &cash);

QString outDayDesc(const CashBean &cash);
QString repayDayDesc(const CashBean &cash);
QString nameDesc(const CashBean &cash);
QString nameForBillCard(const CashBean &cash);
// ARGB value of the account's colour.
qint64 backgroundColor(const CashBean &cash);
bool isSimilarName(const CashBean &cash, const QString &text);
bool isSimilarCardNo(const CashBean &cash, const QString &text);
// Every column value and the bill total; the held credit limit starts at 0.
CashBean copy(const CashBean &cash);

} // namespace CashDates
