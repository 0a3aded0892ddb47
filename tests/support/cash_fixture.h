#pragma once

#include "support/manager_test_support.h"

#include "core/db/beans/bill_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"

#include <QList>
#include <QObject>
#include <QString>

#include <utility>

class CashManager;

// The ids of the accounts, -1 for one without id.
QList<qint64> idsOf(const QList<CashBean> &cashes);

// A fresh database with the account manager following it: accounts are
// arranged through their DAO, the cached exchange rates in the device store,
// and a balance pass is run on demand and waited for.
class CashPassTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static CashManager &manager();
    // An account of `amount` named after its cid, sorted by it.
    static CashBean account(qint64 cid, double amount, std::optional<qint64> bid = std::nullopt);
    // A bill of book 1 at a fixed time.
    static BillBean bill(std::optional<qint64> cid, int income, qint64 tid, double amount);
    static BillBean transfer(qint64 from, qint64 to, double amount);
    // A loan bill without account, of the loan `lid` when there is one.
    static BillBean loanBill(std::optional<qint64> lid, qint64 tid, double amount);
    // Stores `head` as a combined payment with parts of these amounts (each
    // a copy of the head otherwise); returns the head's id.
    static qint64 saveCombined(BillBean head, const QList<double> &parts);
    // Stores the account (with its cid when it has one); returns the cid.
    static qint64 addAccount(const CashBean &cash);
    // Accounts 1 to 4 over two books, 3 a credit account, 4 not counted; a
    // counted loan 1 and a loan 2 not counted.
    static void arrangeAccountsAndLoans();
    // Stores a new account group through the account manager.
    static CashGroupBean storedGroup(const QString &name, qint64 sort);
    // The cached currency list of `base`: units of each code per one unit of
    // the base.
    static void seedRates(const QString &base, const QList<std::pair<QString, double>> &rates);
    // The profile's base currency and multiple-currency switch.
    static void setBaseCurrency(const QString &code, bool currencyEnable = true);

    // Runs init, waits for the live lists, then runs one pass.
    void startManager();
    // Runs one pass at once (the pending debounced one dropped) and waits
    // until it published; false when it published nothing in time.
    bool runPass();
    // How many passes published so far.
    int publishedPasses() const { return published_; }

private:
    QObject passContext_;
    int published_ = 0;
};
