#pragma once

#include "common/observable.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/recycle_bill_bean.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QWidget;
struct BillQuery;
template<class T> class WatchedQuery;

// The orders of the deposit lists, in the menu's order.
enum class SortType { CreateDateDesc, CreateDateAsc, BuyDateDesc, BuyDateAsc, ExpireDateDesc, ExpireDateAsc, AmountDesc, AmountAsc };

namespace SortTypeExt {
const QList<SortType> &values();
// The stored form, the value's name ("AmountDesc").
QString name(SortType type);
// None for a text that names no value.
std::optional<SortType> fromName(const QString &text);
// The label, untranslated: "创建时间", "起息日期", "到期日期" or "定存金额".
QString desc(SortType type);
bool isDescending(SortType type);
} // namespace SortTypeExt

// Account id (0 without one) to its deposits, in the order the accounts
// first appear in the list.
using DepositGroups = QList<std::pair<qint64, QList<RecycleBillBean>>>;

// Behind the deposit list and the completed deposits page: a live copy of
// every fixed deposit, the book filter and the list settings, and what the
// pages derive from them. Every list is built anew on each read, so a page
// never mixes two versions of the rows. It writes no deposit and no bill.
class FixedDepositManagerController : public PageController
{
    Q_OBJECT
public:
    static constexpr const char *kShowKey = "kv_fixed_deposit_show";
    static constexpr const char *kReckonKey = "kv_fixed_deposit_reckon";
    static constexpr const char *kGroupKey = "kv_fixed_deposit_group_by_cash";
    static constexpr const char *kSortKey = "kv_fixed_deposit_list_sort";
    static constexpr const char *kShowAmountKey = "kStorageFixedDepositShowAmountFlag";
    static constexpr const char *kBgKey = "key_fixed_deposit_bg";
    static constexpr const char *kBgColorKey = "key_fixed_deposit_bg_color";
    // Due soon: maturity within this many whole days.
    static constexpr int kUpcomingDays = 30;

    FixedDepositManagerController();
    ~FixedDepositManagerController() override;

    Observable<QList<RecycleBillBean>> deposits;
    // None or 0: all books.
    std::optional<qint64> bid;
    Observable<bool> showInAssets {true};
    Observable<bool> reckonInAssets {true};
    Observable<bool> groupByCash {false};
    Observable<SortType> sortType {SortType::CreateDateDesc};
    Observable<bool> showAmount {true};
    Observable<std::optional<QString>> bgImage;
    Observable<std::optional<qint64>> bgColor;

    // The filter for a page opened on `bookId`: 0 for a book nobody knows,
    // none for a book that owns no account while accounts are spread over
    // books, else the book.
    void setBookOfPage(qint64 bookId);

    QList<RecycleBillBean> activeDeposits() const;
    QList<RecycleBillBean> completedDeposits() const;
    int upcomingCount() const;
    double totalExpectedInterest() const;
    double totalPrincipal() const;
    double completedTotalPrincipal() const;
    DepositGroups depositsGroupedByCash() const;
    DepositGroups completedDepositsGroupedByCash() const;
    double totalAmountForCash(qint64 cid) const;
    double totalCompletedAmountForCash(qint64 cid) const;

    // Income less expense of the deposit's bills, following the bill table.
    std::unique_ptr<WatchedQuery<double>> depositRevenueStream(const RecycleBillBean &deposit) const;
    // The same over every completed deposit of now.
    std::unique_ptr<WatchedQuery<double>> totalCompletedRevenueStream() const;
    // Every completed deposit's revenue of now by rbid, from one query of
    // their bills, shared by the tiles and the completed header: one run per change of the bill table rather than
    // one per tile. Made again when the deposits change or after its last
    // listener left. The controller follows it itself; a tile that arrives
    // after a run takes `lastRevenues` until the next one.
    WatchedQuery<QHash<qint64, double>> &revenueByDeposit();
    // The query revenueByDeposit made last (made now when there is none), for
    // the tiles of one build: the page makes it fresh before its tiles, which
    // then need not list the completed deposits once each.
    WatchedQuery<QHash<qint64, double>> &currentRevenueQuery();
    const std::optional<QHash<qint64, double>> &lastRevenues() const { return lastRevenues_; }

    // The header's text colour; the reset entry clears it.
    QCoro::Task<> onFixedDepositBgColorTap(QWidget *context);
    // The header's picture, cropped for a header as wide as `context`.
    QCoro::Task<> onFixedDepositBgTap(QWidget *context);

    // Pure parts, for the pages and the tests.
    static QList<RecycleBillBean> sorted(QList<RecycleBillBean> rows, SortType type);
    // `value` in the base currency: divided by the rate of the account's
    // currency when the account exists and is in another currency.
    static double inBaseCurrency(const RecycleBillBean &deposit, double value);
    // Income less expense of the bills whose money can be counted.
    static double revenueOf(const QList<struct BillBean> &bills);
    // The same by rbid over the bills of `query`, summed in one grouped
    // statement.
    static QHash<qint64, double> revenueByRbid(BillQuery query);
    // Whole days from `now` to the maturity, truncated toward zero.
    static qint64 daysToMaturity(const RecycleBillBean &deposit, const QDateTime &now);
    static bool isCounted(const RecycleBillBean &deposit);
    // The header's height at the profile's desktop text scale.
    static int headerHeight();

protected:
    void onInit() override;
    void onClose() override;

private:
    QList<RecycleBillBean> ofState(qint64 state) const;
    // The completed deposits' ids as one JSON array, bound into queries.
    QString completedIdsText() const;
    // Whether the deposit's account is of the chosen book `bid`.
    bool keep(const RecycleBillBean &deposit) const;
    static DepositGroups grouped(const QList<RecycleBillBean> &rows);
    static double principalOf(const QList<RecycleBillBean> &rows);
    void loadSettings();
    void followSettings();

    std::unique_ptr<WatchedQuery<QList<RecycleBillBean>>> stream_;
    std::unique_ptr<WatchedQuery<QHash<qint64, double>>> revenues_;
    QString revenueIds_;
    std::optional<QHash<qint64, double>> lastRevenues_;
};
