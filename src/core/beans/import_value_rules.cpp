#include "core/beans/import_value_rules.h"

#include "common/translation_service.h"
#include "core/beans/import_bill_bean.h"
#include "core/beans/stored_value_rules.h"

namespace ImportValueRules {

bool isKnownIncome(qint64 income)
{
    return income == 1 || income == 2 || income == 3;
}

std::optional<Refusal> refusalOf(const ImportBillBean &row)
{
    if (!StoredValueRules::isAmount(row.amount))
        return Refusal::amount;
    if (!isKnownIncome(row.income))
        return Refusal::income;
    if (!row.date.isValid() || !StoredValueRules::isTime(row.date.toMSecsSinceEpoch()))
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
