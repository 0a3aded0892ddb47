#include "features/home/cash/cash_bill_repository.h"

#include "common/app_events.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_bill_totals.h"

#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

double payOrAmount(const BillBean &bill)
{
    return bill.payAmount.value_or(bill.amount.value_or(0.0));
}

QDateTime cashTimeOrEpoch(const BillBean &bill)
{
    if (const std::optional<QDateTime> time = bill.effectiveCashTime(); time && time->isValid())
        return *time;
    return QDateTime::fromMSecsSinceEpoch(0);
}

// Three decimals, halves away from zero: what an account's balance keeps.
double roundBalance(double value)
{
    return NumExtension::roundHalfAway(value, 3);
}

bool isPayLater(const BillBean &bill)
{
    return bill.payState == 1 || bill.payState == 2;
}

qint64 cashTimeMs(const BillBean &bill)
{
    const std::optional<QDateTime> time = bill.effectiveCashTime();
    return time ? time->toMSecsSinceEpoch() : 0;
}

// Newest money time first, equal times by descending id: a total order, as
// the ids are unique.
bool cashTimeBefore(qint64 timeA, qint64 ridA, qint64 timeB, qint64 ridB)
{
    return timeA != timeB ? timeA > timeB : ridA > ridB;
}

// "yyyy-MM" or "yyyy-MM-dd" written digit by digit: any formatter costs
// more than the whole balance pass around it.
QString dateKeyOf(const QDate &day, bool withDay)
{
    const int year = day.year();
    if (year < 0 || year > 9999)
        return day.toString(withDay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM"));
    const auto digit = [](int value) { return QChar(u'0' + char16_t(value % 10)); };
    QChar text[10] = {digit(year / 1000), digit(year / 100), digit(year / 10), digit(year),
                      QLatin1Char('-'),   digit(day.month() / 10), digit(day.month()),
                      QLatin1Char('-'),   digit(day.day() / 10), digit(day.day())};
    return QString(text, withDay ? 10 : 7);
}

QString periodKeyOf(const QDateTime &periodStart)
{
    return dateKeyOf(periodStart.date(), false);
}

QString dayKeyOf(const QDate &day)
{
    return dateKeyOf(day, true);
}

} // namespace

CashBillFlow CashBillFlow::of(const BillBean &bill, qint64 cid)
{
    CashBillFlow flow;
    // Money that cannot be read moves no balance, as in the balance pass.
    if (!bill.amountCountable)
        return flow;
    const int income = int(bill.income);
    const qint64 tid = bill.tid.value_or(0);
    const double pay = payOrAmount(bill);
    switch (income) {
    case BillKind::income:
        flow.income = pay;
        break;
    case BillKind::expense:
        flow.payout = pay;
        break;
    case BillKind::loan:
        if (tid == 501 || tid == 508)
            flow.income = pay;
        else if (tid == 502 || tid == 509)
            flow.payout = pay;
        break;
    case BillKind::auxiliary:
        // Of the auxiliary bills only the balance corrections move money.
        if (tid == 498)
            flow.income = pay;
        break;
    case BillKind::transfer: {
        const bool out = bill.cid == cid;
        const bool in = bill.toCid == cid;
        if (out && !in)
            flow.payout = pay;
        else if (in && !out)
            flow.income = bill.currencyAmount.value_or(bill.amount.value_or(0.0));
        break;
    }
    default:
        break;
    }
    return flow;
}

CashBillRepository::CashBillRepository(CashBean cash, BillQueryFilter filter, int startDay, QObject *parent)
    : BillRepository(std::move(filter), {}, parent)
    , cash_(std::move(cash))
    , startDay_(startDay)
{
}

bool CashBillRepository::belongs(const BillBean &bill) const
{
    if (!cash_.cid)
        return false;
    const qint64 cid = *cash_.cid;
    if (bill.cid != cid && bill.toCid != cid)
        return false;
    return !(bill.cid == bill.toCid && !isPayLater(bill));
}

void CashBillRepository::sortByCashTime(QList<BillBean> &bills)
{
    // Each bill's time is converted once: a local time's conversion is the
    // dear part, and a comparison sort would repeat it on every comparison.
    struct Key
    {
        qint64 time;
        qint64 rid;
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(bills.size()));
    for (qsizetype i = 0; i < bills.size(); ++i)
        keys.push_back({cashTimeMs(bills.at(i)), bills.at(i).rid.value_or(0), i});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key &a, const Key &b) { return cashTimeBefore(a.time, a.rid, b.time, b.rid); });
    QList<BillBean> sorted;
    sorted.reserve(bills.size());
    for (const Key &key : keys)
        sorted.append(std::move(bills[key.index]));
    bills = std::move(sorted);
}

void CashBillRepository::insertByCashTime(QList<BillBean> &bills, BillBean bill)
{
    const qint64 time = cashTimeMs(bill);
    const qint64 rid = bill.rid.value_or(0);
    const auto place = std::lower_bound(bills.begin(), bills.end(), bill, [time, rid](const BillBean &listed, const BillBean &) {
        return cashTimeBefore(cashTimeMs(listed), listed.rid.value_or(0), time, rid);
    });
    bills.insert(place, std::move(bill));
}

void CashBillRepository::loadListed(BillBean &bill) const
{
    BillLoadOptions options;
    options.inCash = true;
    bill.loadAll(options);
}

QList<BillBean> CashBillRepository::loadAccountBills() const
{
    if (!cash_.cid)
        return {};
    QList<BillBean> bills = BillController::instance().cashBills(*cash_.cid);
    bills.removeIf([this](const BillBean &bill) { return !belongs(bill); });
    return bills;
}

QCoro::Task<QList<BillBean>> CashBillRepository::query(std::optional<qint64> pageSize, std::optional<qint64> offset)
{
    Q_UNUSED(pageSize);
    QList<BillBean> bills = loadAccountBills();
    sortByCashTime(bills);
    if (offset && *offset >= 1)
        bills.remove(0, std::min<qsizetype>(*offset, bills.size()));
    for (BillBean &bill : bills)
        loadListed(bill);
    co_return bills;
}

QCoro::Task<bool> CashBillRepository::reload()
{
    const QPointer<CashBillRepository> self(this);
    const std::optional<Hold> held = co_await hold();
    if (!held || !self)
        co_return true;
    QList<BillBean> bills = co_await query(BillRepository::kPageSize, 0);
    if (!self)
        co_return true;
    publish(std::move(bills));
    noMore().set(true);
    co_return true;
}

double CashBillRepository::startBalance(const CashBean &cash)
{
    const double limit = cash.creditLimit.value_or(0.0);
    return cash.isCredit && limit > 0 ? cash.amount - limit : cash.amount;
}

QString CashBillRepository::periodKey(const BillBean &bill) const
{
    return periodKeyOf(monthStartOfDate(cashTimeOrEpoch(bill), startDay_));
}

QString CashBillRepository::dayKey(const BillBean &bill)
{
    return dayKeyOf(cashTimeOrEpoch(bill).date());
}

std::vector<char> CashBillRepository::rowsOfPeriods(const QSet<QString> &periods) const
{
    const QList<BillBean> &bills = billList();
    std::vector<char> flags(size_t(bills.size()), 0);
    // The list runs newest first and a key is its period's start written
    // out, so the keys fall along it and each period's bills stand
    // together: two halvings find them, without a key for every bill.
    for (const QString &key : periods) {
        const auto first = std::partition_point(bills.begin(), bills.end(),
                                                [&](const BillBean &bill) { return periodKey(bill) > key; });
        const auto last = std::partition_point(first, bills.end(),
                                               [&](const BillBean &bill) { return periodKey(bill) == key; });
        for (auto it = first; it != last; ++it)
            flags[size_t(it - bills.begin())] = 1;
    }
    return flags;
}

SQLIncomeBean CashBillRepository::monthIncome(const QString &key) const
{
    SQLIncomeBean empty;
    empty.date = key;
    return monthIncomes_.value(key, empty);
}

SQLIncomeBean CashBillRepository::dayIncome(const QString &key) const
{
    SQLIncomeBean empty;
    empty.date = key;
    return dayIncomes_.value(key, empty);
}

QList<qint64> CashBillRepository::leftOut() const
{
    QList<qint64> rids;
    for (const BillBean &bill : billList()) {
        if (!bill.amountCountable)
            rids.append(bill.rid.value_or(0));
    }
    return rids;
}

void CashBillRepository::calculateMonthIncome()
{
    monthIncomes_.clear();
    dayIncomes_.clear();
    const qint64 cid = cash_.cid.value_or(0);
    // The exact sum, rounded once per row: no drift from the balance the
    // account manager sums in the database, however long the history.
    ExactSum running;
    running.add(startBalance(cash_));
    QList<BillBean> bills = takeBills();
    const auto addTo = [](QHash<QString, SQLIncomeBean> &map, const QString &key, const CashBillFlow &flow) {
        auto entry = map.find(key);
        if (entry == map.end()) {
            SQLIncomeBean fresh;
            fresh.date = key;
            entry = map.insert(key, fresh);
        }
        entry->income += flow.income;
        entry->payout += flow.payout;
    };
    // A bill's period follows from its day alone, whatever the code; the
    // bills of one day come one after another, so each day's keys are made
    // once.
    std::optional<QDate> keyedDay;
    QString period;
    QString day;
    for (qsizetype i = bills.size() - 1; i >= 0; --i) {
        BillBean &bill = bills[i];
        const CashBillFlow flow = CashBillFlow::of(bill, cid);
        running.add(flow.income);
        running.subtract(flow.payout);
        bill.balance = roundBalance(running.value());
        const QDateTime time = cashTimeOrEpoch(bill);
        const QDate date = time.date();
        if (keyedDay != date) {
            keyedDay = date;
            period = periodKeyOf(monthStartOfDate(time, startDay_));
            day = dayKeyOf(date);
        }
        addTo(monthIncomes_, period, flow);
        addTo(dayIncomes_, day, flow);
    }
    total_ = std::move(running);
    computed_ = true;
    restoreBills(std::move(bills));
}

void CashBillRepository::patchMonthIncome(QList<BillBean> &bills, const QList<BillBean> &gone,
                                          const QList<BillBean> &joined)
{
    const qint64 cid = cash_.cid.value_or(0);
    const auto placeOf = [&bills](const BillBean &bill) {
        const qint64 time = cashTimeMs(bill);
        const qint64 rid = bill.rid.value_or(0);
        return qsizetype(std::lower_bound(bills.cbegin(), bills.cend(), bill,
                                          [time, rid](const BillBean &listed, const BillBean &) {
                                              return cashTimeBefore(cashTimeMs(listed), listed.rid.value_or(0), time,
                                                                    rid);
                                          })
                         - bills.cbegin());
    };
    // Where each changed bill lies (or would lie) in the list now, with
    // its period and day.
    struct Touched
    {
        qsizetype place;
        QString period;
        QString day;
    };
    QList<Touched> touched;
    qsizetype newest = -1;
    const auto note = [&](const BillBean &bill, int sign) {
        const CashBillFlow flow = CashBillFlow::of(bill, cid);
        if (sign > 0) {
            total_.add(flow.income);
            total_.subtract(flow.payout);
        } else {
            total_.subtract(flow.income);
            total_.add(flow.payout);
        }
        const qsizetype place = placeOf(bill);
        newest = std::max(newest, place);
        touched.append({place, periodKey(bill), dayKey(bill)});
    };
    for (const BillBean &bill : gone)
        note(bill, -1);
    for (const BillBean &bill : joined)
        note(bill, 1);

    // The balance after a bill is the start balance and the effects of it
    // and of every older bill: the total less the effects of the newer
    // ones, the same exact sum rounded once. Bills older than every change
    // keep theirs.
    ExactSum running = total_;
    const qsizetype last = std::min(newest, bills.size() - 1);
    for (qsizetype k = 0; k <= last; ++k) {
        BillBean &bill = bills[k];
        bill.balance = roundBalance(running.value());
        const CashBillFlow flow = CashBillFlow::of(bill, cid);
        running.subtract(flow.income);
        running.add(flow.payout);
    }

    // A period's and a day's bills lie next to each other in the list, and
    // next to where a changed bill of it lies; each touched entry is added
    // up again oldest bill first, as the full computation adds.
    const auto recount
        = [&](QHash<QString, SQLIncomeBean> &map, const QString &key, qsizetype place, const auto &keyOf) {
              qsizetype from = std::min(place, bills.size());
              qsizetype to = from;
              while (from > 0 && keyOf(bills.at(from - 1)) == key)
                  --from;
              while (to < bills.size() && keyOf(bills.at(to)) == key)
                  ++to;
              if (from == to) {
                  map.remove(key);
                  return;
              }
              SQLIncomeBean entry;
              entry.date = key;
              for (qsizetype i = to - 1; i >= from; --i) {
                  const CashBillFlow flow = CashBillFlow::of(bills.at(i), cid);
                  entry.income += flow.income;
                  entry.payout += flow.payout;
              }
              map.insert(key, entry);
          };
    QSet<QString> periods;
    QSet<QString> days;
    for (const Touched &change : std::as_const(touched)) {
        if (!periods.contains(change.period)) {
            periods.insert(change.period);
            recount(monthIncomes_, change.period, change.place,
                    [this](const BillBean &bill) { return periodKey(bill); });
        }
        if (!days.contains(change.day)) {
            days.insert(change.day);
            recount(dayIncomes_, change.day, change.place, [](const BillBean &bill) { return dayKey(bill); });
        }
    }
}

QCoro::Task<> CashBillRepository::onCashLoaded()
{
    // The list follows the bill events alone; its balances are its own.
    co_return;
}

QList<BillBean> CashBillRepository::takeBills()
{
    QList<BillBean> bills = billList();
    // Taken out unannounced, so that the list changes in place and not in
    // a copy.
    const QSignalBlocker quiet(&this->bills());
    this->bills().replace({});
    return bills;
}

void CashBillRepository::restoreBills(QList<BillBean> bills)
{
    const QSignalBlocker quiet(&this->bills());
    this->bills().replace(std::move(bills));
}

void CashBillRepository::publish(QList<BillBean> bills)
{
    restoreBills(std::move(bills));
    calculateMonthIncome();
    this->bills().refresh();
}

QList<BillBean> CashBillRepository::updateBills(QList<BillBean> &bills, const QList<qint64> &rids,
                                                QList<BillBean> &joined)
{
    // The list stays in order throughout: each fresh bill leaves its old
    // place and is inserted at its new one.
    QList<BillBean> gone;
    for (const qint64 rid : rids) {
        const auto listed = std::find_if(bills.begin(), bills.end(), [rid](const BillBean &b) { return b.rid == rid; });
        if (listed != bills.end()) {
            gone.append(std::move(*listed));
            bills.erase(listed);
        }
        std::optional<BillBean> fresh = BillController::instance().billOf(rid);
        // A bill edited into the account joins the list, one edited out of
        // it or gone meanwhile leaves it.
        if (fresh && belongs(*fresh)) {
            loadListed(*fresh);
            joined.append(*fresh);
            insertByCashTime(bills, std::move(*fresh));
        }
    }
    return gone;
}

QList<BillBean> CashBillRepository::removeBills(QList<BillBean> &bills, const QList<qint64> &rids)
{
    QList<BillBean> gone;
    for (const BillBean &bill : std::as_const(bills)) {
        if (bill.rid && rids.contains(*bill.rid))
            gone.append(bill);
    }
    bills.removeIf([&rids](const BillBean &bill) { return bill.rid && rids.contains(*bill.rid); });
    return gone;
}

QCoro::Task<> CashBillRepository::onBillEvent(EventBill event)
{
    switch (event.kind) {
    case BillChange::created:
        // A saved bill names itself: it is read and placed like an edited
        // one, far cheaper than reading the account's whole history again,
        // and the list ends up as a reload would leave it.
        if (event.rids.isEmpty()) {
            co_await reload();
            co_return;
        }
        break;
    case BillChange::insertedBulk:
    case BillChange::broad:
        co_await reload();
        co_return;
    case BillChange::updatedOne:
    case BillChange::updatedMany:
    case BillChange::deleted:
        break;
    }
    const QPointer<CashBillRepository> self(this);
    const std::optional<Hold> held = co_await hold();
    if (!held || !self)
        co_return;
    QList<BillBean> listed = takeBills();
    QList<BillBean> joined;
    const QList<BillBean> gone
        = event.kind == BillChange::deleted ? removeBills(listed, event.rids) : updateBills(listed, event.rids, joined);
    if (computed_) {
        patchMonthIncome(listed, gone, joined);
        restoreBills(std::move(listed));
    } else {
        restoreBills(std::move(listed));
        calculateMonthIncome();
    }
    bills().refresh();
}
