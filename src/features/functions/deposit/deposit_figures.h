#pragma once

#include "core/db/beans/recycle_bill_bean.h"
#include "widgets/theme_follow.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QWidget;

// What the deposit tile, the detail page and the list derive from one row,
// computed the same way everywhere.
namespace DepositFigures {

// The row as the pages may read it: a row whose stored settings are of the
// wrong kind (a restored backup) shows with the empty settings' defaults.
RecycleBillBean displayable(const RecycleBillBean &row);

// "yMMMd" in the display language.
QString mediumDate(const QDateTime &date);
// The end of the current term for a renewing deposit, else the maturity.
QDateTime endDateOf(const RecycleBillBean &row);
// Whole calendar days from `today` to the end date, never below 0.
int daysLeft(const RecycleBillBean &row, const QDate &today);
// The next payout, none when it would fall after the maturity.
std::optional<QDateTime> nextPayoutDate(const RecycleBillBean &row);
// The account's currency, none without the account (base currency).
std::optional<QString> currencyOf(const RecycleBillBean &row);
QString money(const RecycleBillBean &row, double value);
// The settlement date, else the maturity.
QDateTime settledOn(const RecycleBillBean &row);

struct Chip
{
    QString text;
    QColor color;
};
// The tag chips in their order, texts translated.
QList<Chip> chipsOf(const RecycleBillBean &row, const QWidget *place);
// One chip: the text in the darkened colour on that colour at 5 %.
QWidget *chipView(const Chip &chip);

} // namespace DepositFigures
