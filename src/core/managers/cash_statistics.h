#pragma once

#include "core/beans/sql_income_bean.h"
#include "core/db/beans/cash_bean.h"

#include <QList>
#include <QString>

#include <optional>

class SqlRow;

// The asset totals of one book, or of all books, in the base currency.
struct CashStatistics
{
    // Balances that are zero or positive, over visible counted accounts.
    double posAmount = 0;
    // Magnitudes of negative balances, over visible counted accounts.
    double negAmount = 0;
    // Debt of the active installment plans of counted accounts, hidden and
    // archived ones included.
    double installmentAmount = 0;
    // Pending pay-later bills.
    double bnplAmount = 0;
    // Borrowed and not yet repaid; lent and not yet collected.
    double loanIn = 0;
    double loanOut = 0;
    // Initial amounts of visible counted accounts.
    double initAmount = 0;
    bool hasArchiveCash = false;
    bool hasHideCash = false;
    double reimbursed = 0;
    double unreimbursed = 0;
    // Grams of gold held and their value.
    double goldQuantity = 0;
    double goldAmount = 0;
    // Principal of counted active fixed deposits, and how many of them
    // mature within 30 days.
    double fixedDeposit = 0;
    qint64 fixedDepositUpcoming = 0;
    // The visible accounts of the book (overall: of all books).
    QList<CashBean> cashs;
    // Counted accounts left out of every total because their currency has
    // no usable exchange rate; they stay listed in `cashs`.
    QList<qint64> unratedCids;

    double netAssets() const { return posAmount - (negAmount + installmentAmount + bnplAmount); }
    // netAssets with what the accounts page adds where its blocks are shown:
    // lent less borrowed, unreimbursed spending, gold, fixed deposits.
    double netAssetsWith(bool loans, bool reimbursements, bool gold, bool fixedDeposits) const
    {
        double result = netAssets();
        if (loans)
            result += loanOut - loanIn;
        if (reimbursements)
            result += unreimbursed;
        if (gold)
            result += goldAmount;
        if (fixedDeposits)
            result += fixedDeposit;
        return result;
    }
};

// The total of one group of accounts in the base currency.
struct CashGroupTotal
{
    double total = 0;
    // Some account was converted from another currency.
    bool converted = false;
    // Counted accounts whose currency has no usable rate: listed, not added.
    QList<qint64> unratedCids;

    bool hasUncounted() const { return !unratedCids.isEmpty(); }
};

// The totals of one loan's bills.
struct LoanStatistics
{
    // Principal (501, 502), repaid or collected (508, 509), interest (503, 504).
    double total = 0;
    double paid = 0;
    double interest = 0;
    // The code the three sums are expressed in.
    std::optional<QString> currency;

    double remain() const { return total - paid < 0 ? 0 : total - paid; }
};

// The money between the user and one contact.
struct ContactStatistics
{
    // Borrowed from the contact and not yet repaid; lent and not collected.
    double loanIn = 0;
    double loanOut = 0;
    // Income and expense totals of the bills that name the contact.
    double income = 0;
    double payout = 0;
};

// One period of an account's flow.
struct SQLNewAssetsAnalyseBean
{
    // "%Y", "%Y-%m" or "%Y-%m-%d" of the bills' local time; "" when null.
    QString date;
    // income − payout.
    double amount = 0;
    double income = 0;
    double payout = 0;

    static SQLNewAssetsAnalyseBean fromRow(const SqlRow &row);

    bool operator==(const SQLNewAssetsAnalyseBean &) const = default;
};
