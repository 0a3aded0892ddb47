#pragma once

#include "core/managers/rid_table.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class QueryAdapter;

// A sum of doubles kept exactly (as non-overlapping partial sums), so that
// values can be taken out again and the rounded result depends only on which
// values are in it, never on the order they came and went in.
class ExactSum
{
public:
    void add(double value);
    void subtract(double value);
    void add(const ExactSum &other);
    // The exact sum rounded once to the nearest double.
    double value() const;

private:
    std::vector<double> partials_;
    // Infinite and NaN values, counted apart: they cannot be taken out of a
    // rounded sum again.
    int positiveInfinities_ = 0;
    int negativeInfinities_ = 0;
    int notNumbers_ = 0;
    void addSpecial(double value, int step);
};

// What the balance pass takes from bill_record, kept bill by bill between
// passes so that a pass after a few saved bills re-reads only those: each
// bill's share in its account's and its target account's bill total, in its
// loan's outstanding amounts, and, while pending, its pay-later amount.
// Nothing of it is stored.
class CashBillTotals
{
public:
    struct PendingBill
    {
        std::optional<qint64> bid;
        std::optional<qint64> bnplPreCid;
        double amount = 0;
        // The bills its amount was read from besides itself.
        QList<qint64> reads;
    };

    // The terms of a bill's net effect on an account that do not depend on
    // which account it is: loans, expenses, incomes and the repayment
    // settlement.
    static QString accountFreeTerms();
    // The bills whose money, in any of its columns, cannot be counted: the
    // statements over an account's bills leave them out, and so do the
    // shares. Read from the partial index of those bills alone (normally
    // empty), so its condition is the index's own.
    static QString leftOutBillsSql();

    // Reads every bill again.
    void capture(const QueryAdapter &queries);
    // Reads these bills again (a deleted one counts no more), and the
    // pending bills whose amount includes one of them. Only after capture.
    void update(const QueryAdapter &queries, const QSet<qint64> &rids);
    // Whether the shares are those of every bill as last read.
    bool isComplete() const { return complete_; }
    void clear();

    double billTotal(qint64 cid) const;
    // [loanIn, loanOut] of the bills of these loans.
    std::pair<double, double> loanTotals(const QList<qint64> &lids) const;
    // The pending pay-later bills by rid.
    const std::map<qint64, PendingBill> &pendingBills() const { return pending_; }

private:
    struct Share
    {
        qint64 account = 0;
        double amount = 0;
    };
    struct LoanShare
    {
        qint64 lid = 0;
        double loanIn = 0;
        double loanOut = 0;
    };
    struct LoanSums
    {
        ExactSum loanIn;
        ExactSum loanOut;
    };

    void readShares(const QueryAdapter &queries, const QString &where, const QList<qint64> &rids);
    void readPending(const QueryAdapter &queries, const QString &where, const QList<qint64> &rids);
    void dropShares(qint64 rid);

    bool complete_ = false;
    // By rid: the share in its own account, in its target account, in its loan.
    RidTable<Share> sourceShares_;
    RidTable<Share> targetShares_;
    RidTable<LoanShare> loanShares_;
    QHash<qint64, ExactSum> accountTotals_;
    QHash<qint64, LoanSums> loanTotals_;
    std::map<qint64, PendingBill> pending_;
};
