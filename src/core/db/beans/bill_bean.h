#pragma once

#include "core/db/beans/bill_members.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>

struct BillBookBean;
struct CommonGroupBean;
struct LoanBean;

// Bill kinds (`income`).
namespace BillKind {
constexpr int income = 1;
constexpr int expense = 2;
constexpr int transfer = 3;
constexpr int loan = 4;
constexpr int auxiliary = 5;
// The kind's name as the lists and filters show it (before translation);
// empty for no kind.
QString name(int kind);
} // namespace BillKind

// System bill types the bill links rely on.
namespace SystemTid {
// A shared book's settlement between its members (an auxiliary bill).
constexpr qint64 bookSettlement = 499;
constexpr qint64 borrowed = 501;
constexpr qint64 lent = 502;
constexpr qint64 interestPaid = 503;
constexpr qint64 interestReceived = 504;
constexpr qint64 fee = 505;
constexpr qint64 refund = 506;
constexpr qint64 reimbursement = 507;
constexpr qint64 collected = 508;
constexpr qint64 repaid = 509;
bool isLoanMovement(std::optional<qint64> tid);
bool isChild(std::optional<qint64> tid);
} // namespace SystemTid

// What the amount rules read of the profile and of the account and book
// caches. A value left unset follows the live source at each use: the
// profile's base currency ("CNY" when it has none) and multi-currency switch,
// and the book manager for shared books. Rates come from `rateOf` when one is
// installed, else from the account manager's currency records.
struct BillAmountEnvironment
{
    std::optional<QString> baseCurrency;
    std::optional<bool> currencyEnable;
    // Units of the currency per one unit of the base currency, or none.
    std::function<std::optional<double>(const QString &code)> rateOf;
    std::function<bool(std::optional<qint64> bid)> isShareBook;

    static BillAmountEnvironment &current();
    QString baseCodeOrDefault() const;
    bool multiCurrencyOn() const;
    // Whether the book of `bid` is a shared book; an unset bid names none.
    bool inSharedBook(std::optional<qint64> bid) const;
    // A rate that is not a finite number above 0 is unknown and converts as 1:
    // a zero or missing rate must never turn an amount into an infinity.
    double usableRate(const QString &code) const;
};

// What loadAll fills besides the links. `inCash`: the bill shows inside an
// account's list, where each bill of a combined payment stands alone.
// `mergeSplit`: the bill shows for its whole split, so a split bill's labels
// take in those of its parts. `onlyTag`: the user's tags alone.
struct BillBean;

struct BillLoadOptions
{
    bool inCash = false;
    bool includeSplitRelation = true;
    bool mergeSplit = false;
    bool onlyTag = false;
    // Bills read ahead by rid for the refund lists of a whole list of bills;
    // none: each bill reads its own.
    const QHash<qint64, BillBean> *refunds = nullptr;
};

struct BillTagOptions
{
    bool inCash = false;
    bool mergeSplit = false;
    bool onlyTag = false;
};

// One row of `bill_record` plus the transient fields that loaders fill.
struct BillBean
{
    std::optional<qint64> rid;
    std::optional<qint64> bid;
    std::optional<qint64> cid;
    std::optional<qint64> toCid;
    std::optional<qint64> tid;
    int income = BillKind::expense;
    std::optional<QDateTime> billTime;
    std::optional<double> amount;
    std::optional<QString> remark;
    std::optional<QString> photos;
    std::optional<QDateTime> createTime;
    std::optional<QDateTime> modifyTime;
    std::optional<QString> extend1;
    std::optional<QString> extend2;
    std::optional<QString> extend3;
    std::optional<QString> extra;
    std::optional<qint64> payState;
    std::optional<qint64> bnplPreCid;
    std::optional<QDateTime> bnplPaidTime;
    std::optional<qint64> merchantId;
    std::optional<bool> canReimbursement;
    std::optional<double> refundAmount;
    std::optional<bool> excludeBudget;
    std::optional<bool> noStatistics;
    std::optional<qint64> rbid;
    std::optional<QString> tags;
    std::optional<BillMembers> members;
    std::optional<double> discount;
    std::optional<QString> baseCode;
    std::optional<QString> currencyCode;
    std::optional<double> exchangerate;
    std::optional<double> currencyAmount;
    std::optional<QString> payCode;
    std::optional<double> payAmount;
    // False when a stored money value of the row (text, non-finite, beyond
    // ±1e15) could not be counted; that value reads as none, the row is
    // listed with "--" and left out of every sum and count of money.
    bool amountCountable = true;
    std::optional<QString> sRid;
    std::optional<QString> cRid;
    std::optional<QString> sBid;
    std::optional<qint64> unsync;
    std::optional<qint64> updator;
    std::optional<qint64> creator;
    std::optional<QString> payer;
    std::optional<QString> combine;
    std::optional<qint64> insId;
    std::optional<qint64> isAuto;
    std::optional<qint64> reimburseGroup;
    std::optional<qint64> contact;
    std::optional<qint64> splitFrom;
    std::optional<bool> splitted;
    std::optional<QString> relationId;

    // Transient: not columns, not in the map, not carried by copy().
    double balance = 0.0;
    std::shared_ptr<const CashBean> cash;
    std::shared_ptr<const CashBean> toCash;
    std::shared_ptr<const LoanBean> loan;
    std::optional<QList<int>> insPeriod;
    std::optional<QString> insPhoto;
    std::shared_ptr<BillBean> relateBill;
    std::optional<QList<TagBean>> tagList;
    QList<BillBean> refundBills;
    std::optional<QList<BillBean>> combineBills;
    std::shared_ptr<BillBean> splitParent;
    std::optional<QList<BillBean>> splitBills;
    std::optional<QList<BillBean>> relatedBills;

    // The constructor rule: a split of exactly one member always holds the
    // whole amount. Every path that builds a bill from stored data runs it.
    void normalizeMembers();

    nlohmann::ordered_json toJson() const;
    // Raises a TypeError when a key holds a value of the wrong kind.
    static BillBean formJson(const nlohmann::ordered_json &json);
    BillBean copy() const;

    bool isShare() const;
    bool hasMember() const;
    qint64 payerMid() const;
    QStringList photoUrls() const;
    // The book of `bid` from the book manager; without a bid a placeholder
    // named "？" with nothing else set.
    BillBookBean book() const;
    // The cached merchant of `merchantId`, or none.
    std::optional<CommonGroupBean> merchantGroup() const;
    std::optional<QString> merchantName() const;
    QMap<QString, nlohmann::ordered_json> extraData() const;
    void setExtraValue(const std::optional<bool> &value);
    // The stored choice of a transfer's fee source (true: out of the amount);
    // none when the bill does not carry it.
    std::optional<bool> extraValue() const;
    void resetShare();

    // Amounts and currencies.
    QString currencyCodeOrBaseCode() const;
    QString payCodeOrBaseCode() const;
    QString baseCodeNotNull() const;
    QString discountCode() const;
    bool multiCurrency() const;
    void resetCurrency();
    double currencyAmountOrAmount() const;
    double payAmountOrAmount() const;
    double realAmount() const;
    double realBaseAmount() const;
    double baseAmountWithCombines() const;
    // Raises an ArgumentError for a value that is not a finite number.
    void setAmount(double value, std::optional<double> discount = std::nullopt, bool recalculateRefund = true);
    void calculateBaseAmount();
    bool isBnpl() const;
    void markBnplPending(std::optional<qint64> plannedCid);
    void markBnplPaid(qint64 paidCid, const QDateTime &paidTime);
    void clearBnpl();
    std::optional<QDateTime> effectiveCashTime() const;
    bool matchesChartIncomeAggregate() const;
    // Raises an AppException with the message to show when the split cannot
    // follow the amount and `except` is true.
    void ensureMembers(bool except = true);

    // Links.
    QList<qint64> refundRids() const;
    bool hasBaoxiao() const;
    bool hasRefunded() const;
    bool hasRelativeBill() const;
    bool isOriginBill() const;
    bool isSplitParent() const;
    bool isSubSplitBill() const;
    bool isSubCombineBill() const;

    // The refund links of this row: the bill it refunds (extend1) and its refunds (extend2).
    // `refunds`: every refund of this bill read ahead, by rid.
    void loadRelateBills(const QHash<qint64, BillBean> *refunds = nullptr);
    // The other parts of a combined payment; a one-id link borrows the first part's remark and photos instead.
    void loadCommbines();
    // The split: its parts, each fully loaded, and the parent of a part.
    void loadSplitRelation();
    // The bills sharing this bill's relation id (not read by loadAll), without this bill.
    void loadRelatedBills();
    // Accounts, loan, fee and refund bills, combined payment, split (unless
    // left out) and display tags, in that order; returns this bill.
    BillBean &loadAll(const BillLoadOptions &options = {});
    // The strip of labels under a bill row: the user's tags in the order of
    // `tags`, between the labels derived from the bill's state and its fee.
    // Relies on the links loadAll loaded before it. Also sets `insPeriod` and
    // `insPhoto` of an installment bill. Database errors reach the caller,
    // with the labels made so far in `tagList`.
    void loadTags(const BillTagOptions &options = {});
    void resetTagListToUserTagsOnly();
    // On a saved transfer: the fee bill to save for a non-zero fee (the
    // existing one updated, else a new one linked to this transfer), or none;
    // a zero fee deletes the existing fee bill. `fee` is in the bill currency
    // when it comes out of the transferred amount, else in the pay currency.
    // The bill must outlive the task.
    QCoro::Task<std::optional<BillBean>> processShouXuFei(bool feeFromAmount, double fee);
    // Returns the bills to write besides this one: children oldest first,
    // then the other bills of the combined payment. `refunds`, when given,
    // holds the refund bills read for many bills at once (see
    // loadRelateBills).
    QList<BillBean> recalculateRefundAmount(const QHash<qint64, BillBean> *refunds = nullptr);
    void removeRefundOrBaoxiao(qint64 childRid);
    void processRefundOrBaoxiao(const BillBean &child);
    std::optional<BillBean> originBill() const;
};

// Spreads the refunded total over an origin, the other bills of its combined
// payment and its children (newest first, as loaded); writes `refundAmount`
// on each. The pure core of recalculateRefundAmount.
QList<BillBean> redistributeRefunds(BillBean &origin, QList<BillBean> &combineBills, QList<BillBean> &refundBills);
