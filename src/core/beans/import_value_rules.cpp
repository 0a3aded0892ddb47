#include "core/beans/import_value_rules.h"

#include "common/translation_service.h"
#include "core/beans/import_bill_bean.h"
#include "core/db/countable_amount.h"

#include <cmath>

namespace ImportValueRules {

namespace {

// From the first instant of 1970 up to the first instant of 2101, local time.
const QDateTime &firstShown()
{
    static const QDateTime first(QDate(1970, 1, 1), QTime(0, 0));
    return first;
}

const QDateTime &afterLastShown()
{
    static const QDateTime after(QDate(2101, 1, 1), QTime(0, 0));
    return after;
}

} // namespace

bool isStorableAmount(double amount)
{
    return std::isfinite(amount) && std::abs(amount) <= CountableAmount::kLimit;
}

bool isKnownIncome(qint64 income)
{
    return income == 1 || income == 2 || income == 3;
}

bool isShownTime(const QDateTime &time)
{
    return time.isValid() && time >= firstShown() && time < afterLastShown();
}

std::optional<Refusal> refusalOf(const ImportBillBean &row)
{
    if (!isStorableAmount(row.amount))
        return Refusal::amount;
    if (!isKnownIncome(row.income))
        return Refusal::income;
    if (!isShownTime(row.date))
        return Refusal::time;
    return std::nullopt;
}

QList<RefusedRow> refusedRows(const QList<ImportBillBean> &rows)
{
    QList<RefusedRow> refused;
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (const std::optional<Refusal> reason = refusalOf(rows.at(index)))
            refused.append(RefusedRow {index + 1, *reason});
    }
    return refused;
}

QString describe(const RefusedRow &row)
{
    QString reason;
    switch (row.reason) {
    case Refusal::amount:
        reason = translate(QStringLiteral("金额无效"));
        break;
    case Refusal::income:
        reason = translate(QStringLiteral("收支类型无效"));
        break;
    case Refusal::time:
        reason = translate(QStringLiteral("时间超出范围"));
        break;
    }
    return translate(QStringLiteral("第%1条账单：%2")).arg(row.number).arg(reason);
}

} // namespace ImportValueRules
