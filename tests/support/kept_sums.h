#pragma once

#include "core/db/bill_account_sums.h"
#include "core/db/bill_month_sums.h"
#include "core/db/sql_connection.h"

#include <QString>

#include <utility>

// Every figure kept beside the bills (the month sums, the account and loan
// totals, the account day sums, the reimbursement and member month figures, the merchant figures) as one
// text in a fixed order.
inline QString keptSumsText(SqlConnection &sql)
{
    const QList<SqlRow> rows = sql.rawQuery(QStringLiteral(
        "SELECT group_concat(r, ';') AS t FROM (SELECT 'month:' || month || ':' || bid || ':' || tid || ':' || bills "
        "|| ':' || inCents || ':' || payCents AS r FROM bill_month_sum UNION ALL SELECT 'account:' || cid || ':' || "
        "bills || ':' || cents FROM bill_account_sum UNION ALL SELECT 'loan:' || lid || ':' || bills || ':' || "
        "inCents || ':' || outCents FROM bill_loan_sum UNION ALL SELECT 'day:' || cid || ':' || day || ':' || bills "
        "|| ':' || inCents || ':' || outCents FROM bill_account_day_sum UNION ALL SELECT 'reimburse:' || month || ':' "
        "|| cid || ':' || toCid || ':' || income || ':' || preCid || ':' || settled || ':' || covered || ':' || bills "
        "|| ':' || CAST(round((amountCents / 100.0 + amountRest) * 100) AS INTEGER) || ':' || CAST(round((backCents "
        "/ 100.0 + backRest) * 100) AS INTEGER) FROM bill_reimburse_month_sum UNION ALL SELECT 'member:' || memberId "
        "|| "
        "':' || month || ':' || bid || ':' || income || ':' || budget || ':' || own || ':' || bills || ':' || "
        "CAST(round((shareCents / 100.0 + shareRest) * 100) AS INTEGER) || ':' || CAST(round((discountCents / 100.0 "
        "+ discountRest) * 100) AS INTEGER) FROM bill_member_month_sum UNION ALL SELECT 'member type:' || memberId "
        "|| ':' || tid || ':' || bid || ':' || income || ':' || budget || ':' || bills || ':' || "
        "CAST(round((shareCents / 100.0 + shareRest) * 100) AS INTEGER) || ':' || CAST(round((discountCents / 100.0 "
        "+ discountRest) * 100) AS INTEGER) FROM bill_member_type_sum UNION ALL SELECT 'outside:' || memberId || ':' "
        "|| billId FROM bill_member_outside UNION ALL SELECT 'merchant:' || merchantId || ':' || income || ':' || "
        "bills "
        "|| ':' || CAST(round((amountCents / 100.0 + amountRest) * 100) AS INTEGER) FROM bill_merchant_sum ORDER BY "
        "1)"));
    return rows.isEmpty() ? QString() : rows.first().optText(QStringLiteral("t")).value_or(QString());
}

// The kept figures as the writes left them, then as a rebuild from every
// bill gives them: the two must be equal.
inline std::pair<QString, QString> keptAndRebuiltSums(SqlConnection &sql)
{
    const QString kept = keptSumsText(sql);
    sql.transaction([&sql] {
        BillMonthSums::rebuild(sql);
        BillAccountSums::rebuild(sql);
    });
    return {kept, keptSumsText(sql)};
}
