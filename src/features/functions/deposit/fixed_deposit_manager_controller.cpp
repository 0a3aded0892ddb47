/*
 * Keeps a live list of fixed deposits from a database stream and derives what the deposit pages
 * show: filtered and sorted lists, groups by account, principal, expected interest and revenue.
 * The lists all come from ofState, which applies the state, the book filter and the sort order;
 * totals and groups are built on top of it. Settings are loaded into observables first and
 * followed afterwards, so later changes are written back to KVManager. Revenue is summed by SQL
 * per deposit id behind a watched query that is kept while the set of ids stays the same. The
 * picture and colour taps are coroutines that check the controller still exists before using it
 * again.
 */
#include "features/functions/deposit/fixed_deposit_manager_controller.h"

#include "app/data_center.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/book_type_records.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/change_stream.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/http/image_apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "widgets/picker_image.h"
#include "widgets/sheet/color_picker_sheet.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The name is what gets stored in the settings, so renaming one makes a setting saved earlier
// unreadable, and loadSettings then falls back to CreateDateDesc.
struct SortEntry
{
    SortType type;
    const char *name;
    const char *desc;
};

// Rows must stand in the order of the enum's values, because entryOf uses the value as an index:
// AmountDesc is 6 and has to be row 6. Both directions of a pair share one label, and the menu
// tells them apart by an arrow.
constexpr SortEntry kSortEntries[] = {
    {SortType::CreateDateDesc, "CreateDateDesc", "创建时间"}, {SortType::CreateDateAsc, "CreateDateAsc", "创建时间"},
    {SortType::BuyDateDesc, "BuyDateDesc", "起息日期"},       {SortType::BuyDateAsc, "BuyDateAsc", "起息日期"},
    {SortType::ExpireDateDesc, "ExpireDateDesc", "到期日期"}, {SortType::ExpireDateAsc, "ExpireDateAsc", "到期日期"},
    {SortType::AmountDesc, "AmountDesc", "定存金额"},         {SortType::AmountAsc, "AmountAsc", "定存金额"},
};

const SortEntry &entryOf(SortType type)
{
    // There is no bounds check, so the argument must be a declared value; stored text therefore
    // goes through fromName and is never cast to the enum.
    return kSortEntries[int(type)];
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Deposits whose stored settings are mistyped still show, with the empty
// settings' figures.
double safeExpectedInterest(const RecycleBillBean &deposit)
{
    try {
        return FixedDepositCalculator::expectedInterest(deposit);
    } catch (const std::exception &error) {
        // The failure is logged and counts as 0, so one unreadable deposit does not abort the sum
        // in totalExpectedInterest.
        logError(QStringLiteral("fixed deposit settings"), error);
        return 0.0;
    }
}

} // namespace

namespace SortTypeExt {

const QList<SortType> &values()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The sort menu lays out its cells in this order.
    static const QList<SortType> all = [] {
        QList<SortType> list;
        for (const SortEntry &entry : kSortEntries)
            list << entry.type;
        return list;
    }();
    return all;
}

QString name(SortType type)
{
    return QString::fromLatin1(entryOf(type).name);
}

std::optional<SortType> fromName(const QString &text)
{
    for (const SortEntry &entry : kSortEntries) {
        // The match is exact and case-sensitive: "AmountDesc" gives a value, "amountdesc" gives
        // none.
        if (text == QLatin1String(entry.name))
            return entry.type;
    }
    return std::nullopt;
}

QString desc(SortType type)
{
    return QString::fromUtf8(entryOf(type).desc);
}

bool isDescending(SortType type)
{
    // Relies on each descending order having an even value and its ascending partner the next odd
    // one: ExpireDateDesc is 4, ExpireDateAsc is 5. New orders have to be added as such pairs,
    // descending first.
    return int(type) % 2 == 0;
}

} // namespace SortTypeExt

FixedDepositManagerController::FixedDepositManagerController() = default;
FixedDepositManagerController::~FixedDepositManagerController() = default;

void FixedDepositManagerController::onInit()
{
    stream_ = dbInstance().dao<RecycleBillDao>().streamOfFixedDeposits();
    // A result replaces the whole list instead of being merged, so deleted rows vanish without
    // extra work and the pages listening to `deposits` are told once per result.
    stream_->listen(this, [this](const QList<RecycleBillBean> &rows) { deposits.replace(rows); });
    loadSettings();
    followSettings();
}

void FixedDepositManagerController::onClose()
{
    // With the query gone `deposits` keeps its last rows, and the derived lists and totals can
    // still be read from them.
    stream_.reset();
}

void FixedDepositManagerController::loadSettings()
{
    const KVManager &kv = KVManager::instance();
    // A setting that was never stored takes its default: section shown, counted in the assets,
    // amounts visible, not grouped, latest created first. These match the initial values of the
    // observables.
    showInAssets.set(kv.read<bool>(key(kShowKey)).value_or(true));
    reckonInAssets.set(kv.read<bool>(key(kReckonKey)).value_or(true));
    groupByCash.set(kv.read<bool>(key(kGroupKey)).value_or(false));
    // Two fallbacks meet here: a missing setting becomes an empty text, which names no order, and
    // any text that names no order ends as CreateDateDesc.
    sortType.set(SortTypeExt::fromName(kv.read<QString>(key(kSortKey)).value_or(QString()))
                     .value_or(SortType::CreateDateDesc));
    showAmount.set(kv.read<bool>(key(kShowAmountKey)).value_or(true));
    const std::optional<QString> image = kv.read<QString>(key(kBgKey));
    // An empty stored text counts as no picture, so after loading bgImage is either none or a
    // non-empty text.
    bgImage.set(image && !image->isEmpty() ? image : std::nullopt);
    bgColor.set(kv.read<qint64>(key(kBgColorKey)));
}

void FixedDepositManagerController::followSettings()
{
    // Attached after loading, so that reading the settings writes none back.
    const auto flag = [this](Observable<bool> &value, const char *name) {
        // Captures the pointer, not a copy of the text. That holds because the key constants point
        // at string literals, which live for the whole run.
        value.listen(this, [name](bool on) { KVManager::instance().write(key(name), on); });
    };
    flag(showInAssets, kShowKey);
    flag(reckonInAssets, kReckonKey);
    flag(groupByCash, kGroupKey);
    flag(showAmount, kShowAmountKey);
    sortType.listen(this, [](SortType type) { KVManager::instance().write(key(kSortKey), SortTypeExt::name(type)); });
    // No picture is stored as a missing key rather than an empty text, so the next start reads
    // none again. The colour below is handled the same way.
    bgImage.listen(this, [](const std::optional<QString> &image) {
        if (image && !image->isEmpty())
            KVManager::instance().write(key(kBgKey), *image);
        else
            KVManager::instance().remove(key(kBgKey));
    });
    bgColor.listen(this, [](const std::optional<qint64> &color) {
        if (color)
            KVManager::instance().write(key(kBgColorKey), *color);
        else
            KVManager::instance().remove(key(kBgColorKey));
    });
}

void FixedDepositManagerController::setBookOfPage(qint64 bookId)
{
    // The unknown book has to be settled first, since the ownership test below dereferences the
    // result.
    const std::optional<BillBookBean> book = BookManager::instance().bookOfOrNull(bookId);
    if (!book)
        bid = 0;
    else if (CashManager::instance().isLocalMultiAssets() && BookRecords::ownerCids(*book).isEmpty())
        bid = std::nullopt;
    else
        bid = bookId;
}

bool FixedDepositManagerController::keep(const RecycleBillBean &deposit) const
{
    // Dereferences `bid`, so this may be called only while a book is chosen; ofState ensures it
    // through `byBook`. A deposit whose account cannot be found belongs to no book and drops out
    // of a filtered list.
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(deposit.fixedDeposit().cid());
    return cash && cash->bid == *bid;
}

// State 0 is the active list and 1 the completed one, as the two callers ask for them; a row with
// another state appears in neither.
QList<RecycleBillBean> FixedDepositManagerController::ofState(qint64 state) const
{
    // Whether the accounts spread over books is asked once per list, not once
    // per deposit: each answer walks every account.
    const bool byBook = bid && *bid != 0 && CashManager::instance().isLocalMultiAssets();
    QList<RecycleBillBean> rows;
    for (const RecycleBillBean &deposit : deposits.get()) {
        // keep runs only when `byBook` is true. With accounts that are not spread over books, a
        // chosen book therefore filters nothing out.
        if (deposit.state == state && (!byBook || keep(deposit)))
            rows << deposit;
    }
    return sorted(std::move(rows), sortType.get());
}

QList<RecycleBillBean> FixedDepositManagerController::sorted(QList<RecycleBillBean> rows, SortType type)
{
    // A missing key reads as 0 on both sides, so the order is a strict weak
    // order whatever is missing; equal keys keep the rows' own order.
    const auto number = [type](const RecycleBillBean &row) -> double {
        switch (type) {
        case SortType::CreateDateDesc:
        case SortType::CreateDateAsc:
            return double(row.rbid.value_or(0));
        case SortType::BuyDateDesc:
        case SortType::BuyDateAsc:
            return row.startDate ? double(row.startDate->toMSecsSinceEpoch()) : 0.0;
        case SortType::ExpireDateDesc:
        case SortType::ExpireDateAsc:
            return double(row.depositEndDate().toMSecsSinceEpoch());
        case SortType::AmountDesc:
        case SortType::AmountAsc: {
            const double amount = row.fixedDeposit().amount();
            // NaN compares false with everything, which would break the ordering std::stable_sort
            // requires, so it is sorted as 0.
            return std::isnan(amount) ? 0.0 : amount;
        }
        }
        return 0.0;
    };
    // The key is worked out once per row and carried beside it, as reading it may mean parsing the
    // deposit's settings, and a sort compares a row many times.
    QList<std::pair<double, RecycleBillBean>> keyed;
    keyed.reserve(rows.size());
    // Braced initialisers are evaluated left to right, so the key is read from the row before the
    // row is moved away.
    for (RecycleBillBean &row : rows)
        keyed.append({number(row), std::move(row)});
    const bool descending = SortTypeExt::isDescending(type);
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto &a, const auto &b) {
        // Descending turns the comparison round instead of reversing the result, so ties keep
        // their order: amounts 5 (a), 5 (b), 9 become 9, a, b. Both comparisons must stay strict;
        // with >= equal rows would each come before the other.
        return descending ? a.first > b.first : a.first < b.first;
    });
    QList<RecycleBillBean> result;
    result.reserve(keyed.size());
    for (auto &entry : keyed)
        result.append(std::move(entry.second));
    return result;
}

QList<RecycleBillBean> FixedDepositManagerController::activeDeposits() const
{
    return ofState(0);
}

QList<RecycleBillBean> FixedDepositManagerController::completedDeposits() const
{
    return ofState(1);
}

qint64 FixedDepositManagerController::daysToMaturity(const RecycleBillBean &deposit, const QDateTime &now)
{
    // Maturity 36 hours ahead is 129,600,000,000 microseconds, and divided by 86,400,000,000 per
    // day that gives 1. Twelve hours past maturity gives 0, and 36 hours past gives -1.
    const qint64 micros = (deposit.depositEndDate().toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) * 1000;
    return micros / 86'400'000'000LL;
}

int FixedDepositManagerController::upcomingCount() const
{
    // Taken once, so that all deposits are measured against the same moment.
    const QDateTime now = Clock::now();
    const QList<RecycleBillBean> active = activeDeposits();
    return int(std::count_if(active.cbegin(), active.cend(), [&now](const RecycleBillBean &deposit) {
        const qint64 days = daysToMaturity(deposit, now);
        // Both ends count: a maturity 30 days and 23 hours ahead truncates to 30 and is still due
        // soon, while 31 full days is not.
        return days >= 0 && days <= kUpcomingDays;
    }));
}

bool FixedDepositManagerController::isCounted(const RecycleBillBean &deposit)
{
    // Held in a local because `json` is bound to it by reference; chaining the calls could leave
    // that reference dangling.
    const FixedDepositExtra extra = deposit.fixedDeposit();
    const nlohmann::ordered_json &json = extra.json();
    const auto found = json.is_object() ? json.find("reckon") : json.end();
    // Only an explicit boolean false under "reckon" leaves a deposit out of the totals. A missing
    // entry, a value of another type, or settings that are not an object all count as true.
    return found == json.end() || !found->is_boolean() || found->get<bool>();
}

double FixedDepositManagerController::inBaseCurrency(const RecycleBillBean &deposit, double value)
{
    const CashManager &cashes = CashManager::instance();
    const std::optional<CashBean> cash = cashes.cashOfOrNull(deposit.fixedDeposit().cid());
    // An unknown account leaves the value as it is, just like an account in the base currency.
    if (!cash || !cash->isNotBaseCurrency())
        return value;
    const std::optional<CurrencyBean> currency = cashes.currencyOf(cash->currency.value_or(QString()));
    // An unknown currency or a rate that is zero, infinite or NaN is replaced by 1, which keeps a
    // bad rate from turning a whole total into infinity or NaN. With a rate of 4, a value of 100
    // becomes 25.
    const double rate = currency && std::isfinite(currency->rate) && currency->rate != 0 ? currency->rate : 1.0;
    return value / rate;
}

double FixedDepositManagerController::principalOf(const QList<RecycleBillBean> &rows)
{
    // Amounts are converted one by one before adding, since the rows may lie in accounts of
    // different currencies. An empty list gives 0.
    double total = 0.0;
    for (const RecycleBillBean &deposit : rows) {
        if (isCounted(deposit))
            total += inBaseCurrency(deposit, deposit.fixedDeposit().amount());
    }
    return total;
}

double FixedDepositManagerController::totalPrincipal() const
{
    return principalOf(activeDeposits());
}

double FixedDepositManagerController::completedTotalPrincipal() const
{
    return principalOf(completedDeposits());
}

double FixedDepositManagerController::totalExpectedInterest() const
{
    double total = 0.0;
    // Interest is computed in the deposit's own currency and converted afterwards. Completed
    // deposits are left out; their actual earnings come from the bills instead.
    for (const RecycleBillBean &deposit : activeDeposits()) {
        if (isCounted(deposit))
            total += inBaseCurrency(deposit, safeExpectedInterest(deposit));
    }
    return total;
}

DepositGroups FixedDepositManagerController::grouped(const QList<RecycleBillBean> &rows)
{
    DepositGroups groups;
    for (const RecycleBillBean &deposit : rows) {
        const qint64 cid = deposit.fixedDeposit().cid();
        // A linear search keeps the groups in order of first appearance, which a hash would lose.
        // Rows with accounts 7, 3, 7 give group 7 with two deposits and then group 3 with one,
        // each in the order of the sorted input.
        auto found = std::find_if(groups.begin(), groups.end(), [cid](const auto &group) { return group.first == cid; });
        if (found == groups.end())
            groups.append({cid, {deposit}});
        else
            found->second.append(deposit);
    }
    return groups;
}

DepositGroups FixedDepositManagerController::depositsGroupedByCash() const
{
    return grouped(activeDeposits());
}

DepositGroups FixedDepositManagerController::completedDepositsGroupedByCash() const
{
    return grouped(completedDeposits());
}

namespace {

// The sum comes in as a function pointer because principalOf is a private member, which this free
// function cannot name; the member functions below may pass its address. An account without a
// group gives 0.
double groupPrincipal(const DepositGroups &groups, qint64 cid, double (*sum)(const QList<RecycleBillBean> &))
{
    for (const auto &group : groups) {
        if (group.first == cid)
            return sum(group.second);
    }
    return 0.0;
}

} // namespace

double FixedDepositManagerController::totalAmountForCash(qint64 cid) const
{
    return groupPrincipal(depositsGroupedByCash(), cid, &principalOf);
}

double FixedDepositManagerController::totalCompletedAmountForCash(qint64 cid) const
{
    return groupPrincipal(completedDepositsGroupedByCash(), cid, &principalOf);
}

// Works on bills already in memory, while revenueByRbid does the sum in SQL. Both must keep the
// same rules for signs, unreadable money and the preferred amount, or the pages would disagree
// about one deposit.
double FixedDepositManagerController::revenueOf(const QList<BillBean> &bills)
{
    double revenue = 0.0;
    for (const BillBean &bill : bills) {
        // A bill whose stored money cannot be read is listed but never summed.
        if (!bill.amountCountable)
            continue;
        // An income of 30 and an expense of 5 give 25; a bill of any other kind changes nothing.
        if (bill.income == BillKind::income)
            revenue += bill.payAmountOrAmount();
        else if (bill.income == BillKind::expense)
            revenue -= bill.payAmountOrAmount();
    }
    return revenue;
}

QHash<qint64, double> FixedDepositManagerController::revenueByRbid(BillQuery query)
{
    // The same bills queryBills reads for `query`, summed by the database
    // instead of being read as whole bills: a page of completed deposits holds
    // thousands of interest bills and shows only one figure per deposit.
    AppDatabase &database = dbInstance();
    // A watched query may still run while the database is shutting down; once the change listener
    // is closed this answers with an empty hash and sends no statement.
    if (database.changeListener().isClosed())
        return {};
    // Matches the amountCountable test in revenueOf. `query` is a by-value parameter, so the
    // caller's copy is not changed.
    query.where.countable = true;
    const SqlCondition condition = BillController::billsCondition(query);
    // SQLite's TOTAL gives 0.0 where SUM would give NULL, and it adds in floating point, so it
    // cannot fail on integer overflow. An income of 100 without payAmount and an expense with
    // payAmount 8 and amount 10 give 100 - 8 = 92.
    const QString text
        = QStringLiteral("SELECT A.rbid AS rbid, TOTAL(CASE A.income WHEN 1 THEN IFNULL(A.payAmount, A.amount) "
                         "WHEN 2 THEN -IFNULL(A.payAmount, A.amount) ELSE 0 END) AS revenue FROM bill_record AS A")
        + condition.whereClause() + QStringLiteral(" GROUP BY A.rbid");
    QHash<qint64, double> revenue;
    // Bills without a deposit id fall into a NULL group, which is skipped. A deposit without
    // matching bills gets no row at all, so readers have to treat a missing id as 0.
    for (const SqlRow &row : database.database().rawQuery(text, condition.args)) {
        if (const std::optional<qint64> rbid = row.optInteger(QStringLiteral("rbid")))
            revenue.insert(*rbid, row.optFiniteNumber(QStringLiteral("revenue")).value_or(0.0));
    }
    return revenue;
}

namespace {

BillQuery depositBillsQuery(const QString &idText)
{
    // The ids go in as one bound JSON array, never as SQL text.
    BillQuery query;
    // json_each turns "[3,8]" into the rows 3 and 8. The text "[]" gives no rows, so no bill
    // matches and the revenue is 0.
    query.where.extCondition.append(SqlFragment("A.rbid IN (SELECT value FROM json_each(?))", {idText}));
    return query;
}

double revenueTotalOf(const QHash<qint64, double> &byRbid)
{
    double sum = 0.0;
    for (const double value : byRbid)
        sum += value;
    return sum;
}

} // namespace

std::unique_ptr<WatchedQuery<double>>
FixedDepositManagerController::depositRevenueStream(const RecycleBillBean &deposit) const
{
    // The query runs again on later bill changes, perhaps after the caller's deposit is gone, so
    // only the id is captured, by value.
    const std::optional<qint64> rbid = deposit.rbid;
    return std::make_unique<WatchedQuery<double>>(&dbInstance().changeListener(), QStringLiteral("bill_record"),
                                                  [rbid] {
                                                      // A deposit not stored yet has no id and so no
                                                      // bills; 0 is returned without asking the database.
                                                      if (!rbid)
                                                          return 0.0;
                                                      BillQuery query;
                                                      query.where.rbid = rbid;
                                                      return revenueByRbid(query).value(*rbid, 0.0);
                                                  });
}

QString FixedDepositManagerController::completedIdsText() const
{
    // The text doubles as the cache key in revenueByDeposit. The ids follow the sorted list, so
    // "[4,9]" and "[9,4]" count as different keys.
    nlohmann::json ids = nlohmann::json::array();
    for (const RecycleBillBean &deposit : completedDeposits()) {
        if (deposit.rbid)
            ids.push_back(*deposit.rbid);
    }
    return QString::fromStdString(ids.dump());
}

std::unique_ptr<WatchedQuery<double>> FixedDepositManagerController::totalCompletedRevenueStream() const
{
    // Fixed when the stream is made: later bill changes update the figure, but a deposit completed
    // afterwards needs a new stream.
    const QString idText = completedIdsText();
    return std::make_unique<WatchedQuery<double>>(
        &dbInstance().changeListener(), QStringLiteral("bill_record"),
        [idText] { return revenueTotalOf(revenueByRbid(depositBillsQuery(idText))); });
}

WatchedQuery<QHash<qint64, double>> &FixedDepositManagerController::currentRevenueQuery()
{
    // The reference is good until revenueByDeposit replaces the query, so callers should not keep
    // it across rebuilds.
    return revenues_ ? *revenues_ : revenueByDeposit();
}

WatchedQuery<QHash<qint64, double>> &FixedDepositManagerController::revenueByDeposit()
{
    const QString idText = completedIdsText();
    // While the completed ids are unchanged the running query is reused, and its listeners and
    // last figures stay.
    if (revenues_ && revenueIds_ == idText)
        return *revenues_;
    revenueIds_ = idText;
    // The figures belong to the former set of ids; cleared here, no tile can take them for the new
    // set before its first result arrives.
    lastRevenues_.reset();
    // Assigning destroys the previous query, which ends any reference to it handed out earlier.
    revenues_ = std::make_unique<WatchedQuery<QHash<qint64, double>>>(
        &dbInstance().changeListener(), QStringLiteral("bill_record"),
        [idText] { return revenueByRbid(depositBillsQuery(idText)); });
    revenues_->listen(this, [this](const QHash<qint64, double> &all) { lastRevenues_ = all; });
    return *revenues_;
}

int FixedDepositManagerController::headerHeight()
{
    const auto &pc = DataCenter::instance().profile().get().ext_setting.pcSetting;
    const double scale = pc ? pc->fontScale : 1.0;
    // Larger text makes the header grow, smaller text does not shrink it: a scale of 1.25 gives
    // 150, while 0.8 would give 96 and is held at 120. Without desktop settings the scale is 1.
    return int(std::lround(std::max(120.0, 120.0 * scale)));
}

QCoro::Task<> FixedDepositManagerController::onFixedDepositBgColorTap(QWidget *context)
{
    std::optional<QColor> initial;
    if (const std::optional<qint64> stored = KVManager::instance().read<qint64>(key(kBgColorKey)))
        initial = QColor::fromRgba(QRgb(quint32(*stored)));
    // The sheet stays open for as long as the user likes, and the page may take the controller
    // with it meanwhile. `reset` may be captured by reference, since it lives in the coroutine's
    // frame, which exists until the wait is over.
    QPointer<FixedDepositManagerController> self(this);
    bool reset = false;
    const std::optional<QColor> chosen
        = co_await ColorPickerSheet::show(context, initial, [&reset] { reset = true; }, false, true);
    if (!self)
        co_return;
    // A reset wins over a chosen colour, and closing the sheet with neither leaves the setting
    // alone. The colour is kept as an unsigned 32-bit ARGB value, so opaque red, 0xFFFF0000, is
    // stored as 4294901760 and not as a negative number.
    if (reset)
        bgColor.set(std::nullopt);
    else if (chosen)
        bgColor.set(qint64(quint32(chosen->rgba())));
}

QCoro::Task<> FixedDepositManagerController::onFixedDepositBgTap(QWidget *context)
{
    // Read before the picker opens, because this is the picture to delete once a new one replaces
    // it or the user resets.
    const std::optional<QString> previous = KVManager::instance().read<QString>(key(kBgKey));
    QPointer<FixedDepositManagerController> self(this);
    bool reset = false;
    // Cropped to the header's own shape: the window's width over its height.
    PickerImageOptions options;
    // The cast keeps the division from being an integer one. A width of 900 over a height of 120
    // gives 7.5.
    options.cropAspectRatio = double(context ? context->width() : 900) / headerHeight();
    options.onResetCallback = [&reset] { reset = true; };
    const std::optional<QString> picked = co_await pickerImage(context, std::move(options));
    if (!self)
        co_return;
    if (reset) {
        LoadingGuard loading;
        try {
            co_await Apis::deleteImage(previous);
            // Checked again because the deletion was another wait. The setting is cleared only
            // after the deletion went through; if that throws, the error is logged and the picture
            // stays set.
            if (self)
                bgImage.set(std::nullopt);
        } catch (const std::exception &error) {
            logError(QStringLiteral("onFixedDepositBgTap"), error);
        }
        loading.hide();
        co_return;
    }
    if (!picked || picked->isEmpty())
        co_return;
    QString address;
    // A local file has to be compressed and uploaded first; any other text from the picker is
    // taken as the address of a picture that is already stored.
    if (QFileInfo(*picked).isFile()) {
        LoadingGuard loading;
        const std::optional<QByteArray> bytes = FileUtil::compressImageWithFile(*picked, QSizeF(900, 300));
        if (!bytes) {
            loading.hide();
            showToast(translate(QStringLiteral("图片处理失败")));
            co_return;
        }
        address = co_await Apis::uploadImage(*bytes, QStringLiteral("itemBg"), QStringLiteral("jpg"));
    } else {
        address = *picked;
    }
    // An empty address means there is no new picture. Leaving here keeps both the old picture and
    // the setting.
    if (address.isEmpty()) {
        hideLoading();
        showToast(translate(QStringLiteral("图片上传失败")));
        co_return;
    }
    // The old picture goes only once the new one is in hand.
    co_await Apis::deleteImage(previous);
    hideLoading();
    if (self)
        bgImage.set(address);
}
