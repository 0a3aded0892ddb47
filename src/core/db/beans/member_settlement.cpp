#include "core/db/beans/member_settlement.h"

#include <algorithm>
#include <cmath>

namespace MemberSettlement {

QList<MemberPayment> calculateMinTransactions(QList<MemberSettle> &rows)
{
    QList<MemberSettle *> creditors;
    QList<MemberSettle *> debtors;
    for (MemberSettle &row : rows) {
        const double balance = row.income - row.cost + row.fukuan - row.shoukuan;
        row.balance = std::abs(balance);
        if (balance > 0)
            creditors << &row;
        else if (balance < 0)
            debtors << &row;
    }
    std::stable_sort(creditors.begin(), creditors.end(),
                     [](const MemberSettle *a, const MemberSettle *b) { return a->balance < b->balance; });
    std::stable_sort(debtors.begin(), debtors.end(),
                     [](const MemberSettle *a, const MemberSettle *b) { return a->balance > b->balance; });

    QList<MemberPayment> payments;
    qsizetype i = 0;
    qsizetype j = 0;
    while (j < creditors.size() && i < debtors.size()) {
        MemberSettle &debtor = *debtors[i];
        MemberSettle &creditor = *creditors[j];
        const double x = std::min(debtor.balance, creditor.balance);
        payments << MemberPayment {debtor.mid, creditor.mid, x};
        debtor.balance -= x;
        creditor.balance -= x;
        if (std::abs(debtor.balance) < 1e-10)
            ++i;
        if (std::abs(creditor.balance) < 1e-10)
            ++j;
    }
    return payments;
}

} // namespace MemberSettlement
