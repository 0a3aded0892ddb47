#include "core/db/beans/member_settlement.h"

#include "common/num_extension.h"
#include "core/db/countable_amount.h"

#include <algorithm>
#include <cmath>

namespace MemberSettlement {

QList<MemberPayment> calculateMinTransactions(QList<MemberSettle> &rows, QList<qint64> *leftOut)
{
    QList<MemberSettle *> creditors;
    QList<MemberSettle *> debtors;
    for (MemberSettle &row : rows) {
        const double balance = row.income - row.cost + row.fukuan - row.shoukuan;
        const bool countable = CountableAmount::isCountable(row.income) && CountableAmount::isCountable(row.cost)
            && CountableAmount::isCountable(row.fukuan) && CountableAmount::isCountable(row.shoukuan)
            && CountableAmount::isCountable(balance);
        if (!countable) {
            row.balance = 0.0;
            if (leftOut)
                leftOut->append(row.mid);
            continue;
        }
        row.balance = std::abs(balance);
        // Sums of cents in binary leave crumbs (0.1 + 0.2 - 0.3); a member
        // that close to even owes nothing and is owed nothing.
        if (NumExtension::isZero(balance))
            continue;
        if (balance > 0)
            creditors << &row;
        else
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
        // x is the smaller of two finite balances, so one of them is now
        // exactly 0 and every payment retires at least one member.
        const bool creditorDone = std::abs(creditor.balance) < 1e-10;
        if (!creditorDone || std::abs(debtor.balance) < 1e-10)
            ++i;
        if (creditorDone)
            ++j;
    }
    return payments;
}

} // namespace MemberSettlement
