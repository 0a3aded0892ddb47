#pragma once

#include <QStringView>

#include <optional>

// The one rule for the values a bill may be stored with, whoever brings them
// in (a sync page, an import): what the pages can show and the sums can
// count. A value outside it never reaches a number column: the caller refuses
// the row, or keeps the amount as unreadable (shown as "--", left out of the
// sums).
namespace StoredValueRules {

// Amounts: finite and within ±1e15, the range the month sums add up exactly.
inline constexpr double kAmountLimit = 1e15;
// Bill times: from 1 January 1970 up to, not including, 1 January 2101 (UTC),
// the years the calendars and pickers show.
inline constexpr qint64 kFirstTimeMs = 0;
inline constexpr qint64 kEndTimeMs = 4133980800000LL;

bool isAmount(double value);
// A number written as the program writes one ("12.5", "-3", "1e3", blanks
// around it allowed): its value when that is a storable amount; none for
// "12,5", "NaN", "inf", "1e999", "" and any other text.
std::optional<double> amountOfText(QStringView text);

bool isTime(qint64 msecsSinceEpoch);
// A time given in whole seconds, as the server sends a bill's "date": its
// milliseconds when they are a storable time (no overflow on the way).
std::optional<qint64> timeOfSeconds(qint64 seconds);

// The bill kinds: 1 income, 2 expense, 3 transfer, 4 loan movement,
// 5 settlement.
bool isIncomeKind(qint64 income);

} // namespace StoredValueRules
