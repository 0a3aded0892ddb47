#pragma once

#include "common/async_mutex.h"
#include "common/observable.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_group_bean.h"
#include "core/db/beans/loan_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "core/db/query_subscription.h"
#include "core/managers/cash_bill_totals.h"
#include "core/managers/cash_statistics.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class ChangeStream;
struct EventBill;

// The process-wide owner of the money containers in memory: accounts,
// account groups, loans and fixed deposits, each mirroring its table through
// a live query once `init` ran; and the only place where balances and asset
// totals are worked out. No balance is stored: each is the account's initial
// amount plus the net effect of its bills, computed in SQL after every
// change and published through the observable values below.
class CashManager
{
public:
    static CashManager &instance();

    // Drops the subscriptions of the run before and follows the four live
    // queries, the bill events, the tables that change balances and the
    // counting switches; loads the stored gold price and refreshes it;
    // schedules a balance pass. The first results arrive through the event
    // loop right after. Runs at start-up and again after the file was
    // replaced.
    QCoro::Task<> init();
    // Stops following what init followed and drops the pending pass; the
    // cached records stay. For a database that closed with none reopened.
    void dispose();
    // Reads the groups and accounts once, then schedules a pass (after the
    // shared-book synchroniser applied server data).
    QCoro::Task<> reload();

    // ---- balances ----

    // Schedules a pass that reads every bill 300 ms after the last call (key
    // "loadCashs").
    void debounceLoad();
    // Queues one statistics pass, reading every bill, behind those queued
    // before, and posts EventCashLoaded at once, without waiting for it.
    void loadCashs();
    // Whether a pass is under way or queued: what it publishes may have been
    // read before the latest change.
    bool isPassRunning() const { return lock_.isLocked(); }
    // Runs the pass that waits for its debounce at once; false when none
    // waits. For tests and benchmarks, which cannot wait 300 ms a step.
    bool loadPendingNow();
    // The net effect of all bills on the account as the database keeps it;
    // 0 for none.
    double billAmount(std::optional<qint64> cid) const;
    // The same, summed over every bill of the account: what the kept total
    // must equal.
    double billAmountOverBills(std::optional<qint64> cid) const;
    // billAmount from the totals kept bill by bill, which every bill event
    // that names its bills patches at once; none while a change may not
    // have reached them (before the first pass, after a write whose event
    // has not arrived yet or that no event accounts for, after a failure).
    std::optional<double> knownBillAmount(qint64 cid) const;
    // The totals of the accounts in one state (1 archived, 2 hidden);
    // nothing is published.
    QCoro::Task<CashStatistics> loadHideCashs(int state);
    // Fetches the gold price at most once per the server's interval.
    void refreshGoldPrice();

    // Totals over all accounts, and per book (book 0 collects accounts
    // without a book and totals of books without an entry).
    Observable<CashStatistics> &statistics() { return statistics_; }
    Observable<QMap<qint64, CashStatistics>> &bookStatistics() { return bookStatistics_; }
    // Mirrors of the counting switches of the key-value table.
    Observable<bool> &goldStat() { return goldStat_; }
    Observable<bool> &fixedDepositReckon() { return fixedDepositReckon_; }
    Observable<bool> &loanReckon() { return loanReckon_; }
    Observable<bool> &unbaoxiaoReckonToCash() { return unbaoxiaoReckonToCash_; }
    // The real-time gold price per gram, in CNY.
    Observable<double> &goldPrice() { return goldPrice_; }
    // `statistics` with what the switches add: loans, unreimbursed
    // spending, gold and fixed deposits.
    double netAssetsWithSwitches(const CashStatistics &statistics) const;
    // The sum of the balances of the counted accounts among `cashes`, each
    // divided into the base currency by its rate. An account whose currency
    // has no usable rate is left out and named, never counted at rate 1.
    CashGroupTotal groupTotal(const QList<CashBean> &cashes) const;

    // ---- reimbursement, loan, pay-later and contact totals ----

    // [unreimbursed, reimbursed] over the accounts (all when none).
    QList<double> queryBaoxiao(const std::optional<QList<qint64>> &cids, bool flag) const;
    // [loanIn, loanOut] of the loans (all counted ones when none), again
    // after every change of bill_record; empty when the database closed.
    std::unique_ptr<WatchedQuery<QList<double>>> loanAmount(const std::optional<QList<qint64>> &lids) const;
    // The first result of loanAmount, read at once.
    QList<double> loanAmountNow(const std::optional<QList<qint64>> &lids) const;
    LoanStatistics queryLoanStatistics(const LoanBean &loan) const;
    ContactStatistics queryContactStatistics(qint64 contactId) const;
    // The statistics of several contacts in two grouped queries, each equal
    // to queryContactStatistics of its own; contacts without bills or loans
    // are absent (all figures 0).
    QHash<qint64, ContactStatistics> queryContactStatisticsOf(const QList<qint64> &contactIds) const;
    QList<LoanBean> getLoansByContact(qint64 contactId) const;
    // The signed net effect on a credit account in its current statement
    // cycle; spending gives a negative value.
    double getCurrentRepayAmount(qint64 cid) const;
    // Bills that touch the account, pending pay-later bills it will pay
    // included.
    qint64 billCount(std::optional<qint64> cid) const;

    // ---- account, group and loan writes ----

    // Insert without id (the new id is written back), else update.
    CashBean updateCash(CashBean cash) const;
    void updateCashs(const QList<CashBean> &cashes) const;
    CashGroupBean updateCashGroup(CashGroupBean group) const;
    void updateCashGroups(const QList<CashGroupBean> &groups) const;
    void deleteCashGroup(const CashGroupBean &group) const;
    // Unlinks the account from its bills and deletes it.
    bool deleteCash(const CashBean &cash) const;
    LoanBean updateLoan(LoanBean loan) const;
    void updateLoans(const QList<LoanBean> &loans) const;
    // Moves a loan and its bills to another book; false on any failure,
    // which changes nothing.
    bool moveLoan(const LoanBean &loan, qint64 bid) const;
    // Deletes the loan with its principal and repayment bills; its other
    // bills stay as ordinary bills. Its calendar reminder goes last: a
    // calendar that fails is logged and never undoes the deletion.
    QCoro::Task<bool> deleteLoan(LoanBean loan) const;

    // ---- currencies ----

    // The profile's base currency, "CNY" when it names none.
    static QString baseCurrency();
    // The currency list of `base` (the base currency when none): the
    // server's list, cached for the calendar day, with the user's own
    // currencies and rates laid over it.
    QCoro::Task<QList<CurrencyBean>> currencyList(std::optional<QString> base = std::nullopt, bool showloading = true);
    // What a currency chooser offers: the list of currencyList when the
    // server's list can be had, else the built-in currencies (no rates but
    // the base's) with the user's own laid over them.
    QCoro::Task<QList<CurrencyBean>> currencyChoices(std::optional<QString> base = std::nullopt,
                                                     bool showloading = true);
    // The currency of `code` against the base currency, none when neither
    // the user's currencies nor the cached list know it.
    std::optional<CurrencyBean> currencyOf(const QString &code) const;
    // The currency of `code` with its rate against the base currency `base`:
    // a custom currency first (with its custom rate), else the cached list of
    // the base currency from the device store; none when neither knows it.
    std::optional<CurrencyBean> currencyOf(const QString &code, const QString &base) const;
    // currencyOf, else from a fresh list; never none. A currency without a
    // usable rate (known nowhere: a stand-in of rate 1; or a rate that is not
    // above 0) comes back with `rateMissing`, and must not be converted with.
    QCoro::Task<CurrencyBean> currencyOfNotNull(QString code);
    // The display symbol of the currency; empty for none.
    QString currencyUnit(const std::optional<QString> &code) const;
    const QMap<QString, QString> &currencyUnits() const { return currencyUnits_; }

    // ---- live balance and flow ----

    // The balance of one account (0: the net assets of all visible counted
    // accounts in the base currency, loans included), again after every
    // change of bill_record; empty when the database's change stream closed.
    std::unique_ptr<WatchedQuery<std::optional<double>>> newAssetsStream(qint64 cid) const;
    // The inflow and outflow of one account (below 1: all accounts) per
    // period, in the order of one bill of each period; again after every
    // change of bill_record.
    std::unique_ptr<WatchedQuery<QList<SQLNewAssetsAnalyseBean>>> newAssetsAnalyse(qint64 cid, GroupUnit unit) const;

    // By `sort`, then cid.
    const QList<CashBean> &cashes() const { return cashes_.get(); }
    Observable<QList<CashBean>> &observableCashes() { return cashes_; }
    // Test only: replaces the cache without the database.
    void setCashes(const QList<CashBean> &cashes) { cashes_.set(cashes); }
    // The account with that id, else `orElse`, else a placeholder named "?"
    // without id.
    CashBean cashOf(qint64 cid, std::optional<CashBean> orElse = std::nullopt) const;
    std::optional<CashBean> cashOfOrNull(std::optional<qint64> cid) const;
    // As cashOf, one shared record per account until the list changes: bill
    // lists attach the same account to many bills without copying it.
    std::shared_ptr<const CashBean> sharedCashOf(qint64 cid) const;
    std::optional<CashBean> cashOfSCid(const QString &sCid) const;
    // Accounts belong to books once there are two local books and some
    // account is bound to one, or as soon as any book is shared.
    bool isMultiAssets() const;
    // Two local books, and the accounts outside shared books lie in more
    // than one of them (no book counting as one).
    bool isLocalMultiAssets() const;

    // By `sort`.
    const QList<CashGroupBean> &cashGroups() const { return groups_.get(); }
    Observable<QList<CashGroupBean>> &observableCashGroups() { return groups_; }
    // Test only: replaces the cache without the database.
    void setCashGroups(const QList<CashGroupBean> &groups) { groups_.set(groups); }

    // Newest `date` first.
    const QList<LoanBean> &loans() const { return loans_.get(); }
    Observable<QList<LoanBean>> &observableLoans() { return loans_; }
    // Test only: replaces the cache without the database.
    void setLoans(const QList<LoanBean> &loans) { loans_.set(loans); }
    std::optional<LoanBean> loanOf(qint64 lid) const;
    // The loan of that id, again after every change of table loan.
    std::unique_ptr<WatchedQuery<std::optional<LoanBean>>> findLoanWithLid(qint64 lid) const;
    // Two local books, and the loans lie in more than one of them.
    bool isMultiLoan() const;

    // Fixed deposits are recurring records of type 1 carrying deposit terms;
    // by `sort`.
    const QList<RecycleBillBean> &fixedDeposits() const { return fixedDeposits_.get(); }
    Observable<QList<RecycleBillBean>> &observableFixedDeposits() { return fixedDeposits_; }
    // Test only: replaces the cache without the database.
    void setFixedDeposits(const QList<RecycleBillBean> &deposits) { fixedDeposits_.set(deposits); }
    std::optional<RecycleBillBean> fixedDepositOf(qint64 rbid) const;

private:
    CashManager();

    // The server's record of `code` (the day's cache, else a fetch); none
    // when the fetch failed.
    QCoro::Task<std::optional<CurrencyBean>> currencyRecord(QString code, bool showloading);
    // The record and its rates as one list, the user's own laid over it.
    QList<CurrencyBean> listOf(const QString &code, const std::optional<CurrencyBean> &record);

    // ---- balance pass (private) ----

    // One statistics pass; publishes only when every step succeeded.
    QCoro::Task<> runStatisticsPass();
    // The pass behind those queued before; its failure is logged.
    QCoro::Task<> runQueuedPass();
    // Queues a pass and posts EventCashLoaded; the pass reads only the bills
    // named since the last one when nothing else asked for it.
    void queuePass();
    // A bill event that names its bills asks for a pass that reads only
    // those; any other asks for one that reads every bill.
    void onBillEvent(const EventBill &event);
    // Brings billTotals_ up to date with the bills: all of them, or only
    // those named since the last pass when that is known to be enough.
    void refreshBillTotals();
    // Reads the named bills into billTotals_ at once when it holds every
    // other bill, else leaves them to the next pass.
    void patchBillTotals(const QList<qint64> &rids);
    // Adds the pending pay-later bills to the books' `bnplAmount`.
    void loadBnplPendingStats(QMap<qint64, CashStatistics> &books,
                              const std::map<qint64, CashBillTotals::PendingBill> &pending) const;
    // The column "total" of the statement's first row; 0 for none or NULL.
    double excuteAmountSql(const QString &sql) const;
    // Follows one counting switch of the key-value table into its mirror.
    static void followSwitch(QuerySubscription &subscription, Observable<bool> &mirror, const QString &key);
    // Replaces `cashs` by fresh rows, each keeping the bill total its
    // account had.
    void replaceCashes(QList<CashBean> cashes);

    Observable<CashStatistics> statistics_;
    Observable<QMap<qint64, CashStatistics>> bookStatistics_;
    Observable<bool> goldStat_ {true};
    Observable<bool> fixedDepositReckon_ {true};
    Observable<bool> loanReckon_ {true};
    Observable<bool> unbaoxiaoReckonToCash_ {true};
    Observable<double> goldPrice_ {0.0};
    AsyncMutex lock_;
    // Each bill's share in the totals, kept between passes; a pass after
    // bill events that named their bills re-reads only those bills.
    CashBillTotals billTotals_;
    QSet<qint64> changedRids_;
    // Something other than a bill event naming its bills asked for a pass:
    // bills may have changed that no event named.
    bool readAllBills_ = true;
    // Where the kept totals stand among the announcements of bill_record
    // (ChangeStream::announcements) of `writesStream_`: every announcement
    // up to namedWrites_ came from a write whose bill event named its bills
    // (read already, or waiting in changedRids_), and the totals hold every
    // bill as it stood after includedWrites_. While includedWrites_ is the
    // stream's count no write came after them; a write no event accounts
    // for leaves a gap that only a reading of every bill closes.
    const ChangeStream *writesStream_ = nullptr;
    quint64 namedWrites_ = 0;
    quint64 includedWrites_ = 0;
    // The stream's count now; 0 without a database.
    quint64 billWritesNow() const;
    // Follows the chain of announcements with a bill event that says which
    // of them its write made.
    void followBillWrites(const EventBill &event);
    quint64 billEventSubscription_ = 0;
    QMetaObject::Connection tableChangeConnection_;
    QuerySubscription goldSwitchSubscription_;
    QuerySubscription depositSwitchSubscription_;
    QuerySubscription loanSwitchSubscription_;
    QuerySubscription reimbursementSwitchSubscription_;

    // ---- currencies (private) ----

    // The cached record of `base` with its rates, as the last fetch stored
    // it; none when there is none or it cannot be read.
    static std::optional<CurrencyBean> cachedCurrency(const QString &base);

    QMap<QString, QString> currencyUnits_;

    Observable<QList<CashBean>> cashes_;
    // The records sharedCashOf hands out; emptied whenever the list changes.
    mutable QHash<qint64, std::shared_ptr<const CashBean>> sharedCashes_;
    Observable<QList<CashGroupBean>> groups_;
    Observable<QList<LoanBean>> loans_;
    Observable<QList<RecycleBillBean>> fixedDeposits_;
    QuerySubscription cashesSubscription_;
    QuerySubscription groupsSubscription_;
    QuerySubscription loansSubscription_;
    QuerySubscription fixedDepositsSubscription_;
};
