#pragma once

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

// What the balance pass takes from bill_record: each account's bill total
// and each loan's outstanding amounts, read from the totals the database
// keeps beside the bills (a few rows, whatever the number of bills), and
// the pending pay-later bills with their amounts, read again bill by bill
// for the bills an event names.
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
    // kept totals. Read from the partial index of those bills alone
    // (normally empty), so its condition is the index's own.
    static QString leftOutBillsSql();

    // Reads the kept totals and every pending bill again.
    void capture(const QueryAdapter &queries);
    // Reads the kept totals again, and these bills (a deleted one counts no
    // more) and the pending bills whose amount includes one of them. Only
    // after capture.
    void update(const QueryAdapter &queries, const QSet<qint64> &rids);
    // Whether the figures are those of every bill as last read.
    bool isComplete() const { return complete_; }
    void clear();

    double billTotal(qint64 cid) const;
    // [loanIn, loanOut] of the bills of these loans.
    std::pair<double, double> loanTotals(const QList<qint64> &lids) const;
    // The pending pay-later bills by rid.
    const std::map<qint64, PendingBill> &pendingBills() const { return pending_; }

private:
    struct LoanSums
    {
        ExactSum loanIn;
        ExactSum loanOut;
    };

    void readKept(const QueryAdapter &queries);
    void readPending(const QueryAdapter &queries, const QString &where, const QList<qint64> &rids);

    bool complete_ = false;
    QHash<qint64, double> accountTotals_;
    QHash<qint64, LoanSums> loanTotals_;
    std::map<qint64, PendingBill> pending_;
};
