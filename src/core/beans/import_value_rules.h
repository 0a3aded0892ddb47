#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct ImportBillBean;

// What a bill read from an imported file must hold before it is stored: an
// amount and a time within the stored-value rules (stored_value_rules.h) and
// a kind an import can bring, income (1), expense (2) or transfer (3). A row
// outside them is refused by name, never stored as a value no page can read.
namespace ImportValueRules {

enum class Refusal { amount, income, time };

bool isKnownIncome(qint64 income);

// Why `row` cannot be stored, none when it can; the amount is looked at
// first, then the kind, then the time.
std::optional<Refusal> refusalOf(const ImportBillBean &row);

struct RefusedRow
{
    // 1 for the first row of the answer.
    qsizetype number = 0;
    Refusal reason = Refusal::amount;
};

// The refused rows of `rows`, in order.
QList<RefusedRow> refusedRows(const QList<ImportBillBean> &rows);

// One line naming the row and its fault, translated: "第3条账单：金额无效".
QString describe(const RefusedRow &row);

} // namespace ImportValueRules
