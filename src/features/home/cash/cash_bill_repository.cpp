#include "features/home/cash/cash_bill_repository.h"

#include "common/app_events.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "core/db/app_database.h"
#include "core/db/bill_account_sums.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/cash_bill_totals.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

double payOrAmount(const BillBean &bill)
{
    return bill.payAmount.value_or(bill.amount.value_or(0.0));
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

bool cashRowBefore(const CashBillRow &a, const CashBillRow &b)
{
    return cashTimeBefore(a.time, a.rid, b.time, b.rid);
}

// "yyyy-MM" or "yyyy-MM-dd" written digit by digit: any formatter costs
// more than the whole balance pass around it.
QString dateKeyOf(const QDate &day, bool withDay)
{
    const int year = day.year();
    if (year < 0 || year > 9999)
        return day.toString(withDay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM"));
    const auto digit = [](int value) { return QChar(u'0' + char16_t(value % 10)); };
    QChar text[10]
        = {digit(year / 1000),      digit(year / 100),  digit(year / 10), digit(year),           QLatin1Char('-'),
           digit(day.month() / 10), digit(day.month()), QLatin1Char('-'), digit(day.day() / 10), digit(day.day())};
    return QString(text, withDay ? 10 : 7);
}

QDateTime cashTimeOrEpoch(const BillBean &bill)
{
    if (const std::optional<QDateTime> time = bill.effectiveCashTime(); time && time->isValid())
        return *time;
    return QDateTime::fromMSecsSinceEpoch(0);
}

// The local day of a time, converted once per day: the rows come mostly in
// time order, and a local time's conversion is the dear part of a row.
class CashLocalDays
{
public:
    qint64 dayOf(qint64 ms)
    {
        if (ms < from_ || ms >= to_) {
            const QDate date = QDateTime::fromMSecsSinceEpoch(ms).date();
            day_ = date.toJulianDay();
            from_ = date.startOfDay().toMSecsSinceEpoch();
            to_ = date.addDays(1).startOfDay().toMSecsSinceEpoch();
            // A zone whose day bounds cannot be told keeps only this instant.
            if (ms < from_ || ms >= to_) {
                from_ = ms;
                to_ = ms + 1;
            }
        }
        return day_;
    }

private:
    qint64 from_ = 1;
    qint64 to_ = 0;
    qint64 day_ = 0;
};

// The listed bills of account ?1 with what the list needs of each: the money
// time, whether it has one, whether its money can be read, its money in and
// out of the account (the rule of CashBillFlow::of and of the account's day
// sums; meaningless for money that cannot be read, which the reader counts
// as none: the condition over six columns is the dearest part of the
// statement, so it is evaluated once) and whether it is a part of a combined
// payment. The account's own bills and those it receives are read apart,
// each through its index over the money time, where `where` (over A)
// narrows both; `byIds` keeps SQLite off the account indexes (every bill of
// the account) for bills named by their ids. `role` takes one of the two
// alone: ordered and limited, each reads its index's newest entries, where
// SQLite's merge of the two read every entry of the range.
enum class CashRowsRole { own, received, both };

QString cashRowsSql(const QString &where, bool byIds, CashRowsRole role = CashRowsRole::both)
{
    static const QString countable = CountableAmount::billRowSql(QStringLiteral("A"));
    static const QString pay = QStringLiteral("IFNULL(A.payAmount, IFNULL(A.amount, 0))");
    static const QString columns
        = QStringLiteral("SELECT A.rid, %3,"
                         " (A.payState = 2 AND A.bnplPaidTime IS NOT NULL) OR A.billTime IS NOT NULL,"
                         " (%1),"
                         " CASE WHEN A.income = 1 THEN %2"
                         " WHEN A.income = 4 AND IFNULL(A.tid, 0) IN (501, 508) THEN %2"
                         " WHEN A.income = 5 AND A.tid = 498 THEN %2"
                         " WHEN A.income = 3 AND A.toCid = ?1 AND A.cid IS NOT ?1"
                         " THEN IFNULL(A.currencyAmount, IFNULL(A.amount, 0))"
                         " ELSE 0 END,"
                         " CASE WHEN A.income = 2 THEN %2"
                         " WHEN A.income = 4 AND IFNULL(A.tid, 0) IN (502, 509) THEN %2"
                         " WHEN A.income = 3 AND A.cid = ?1 AND A.toCid IS NOT ?1 THEN %2"
                         " ELSE 0 END,"
                         " A.combine IS NOT NULL AND instr(A.combine, ',') = 0"
                         " FROM bill_record AS A")
              .arg(countable, pay, BillAccountSums::moneyTimeSql(QStringLiteral("A")));
    const QString plus = byIds ? QStringLiteral("+") : QString();
    const QString own = QStringLiteral("%1 WHERE %2A.cid = ?1 AND NOT (A.cid IS A.toCid AND IFNULL(A.payState, 0) NOT "
                                       "IN (1, 2)) AND %3")
                            .arg(columns, plus, where);
    const QString received
        = QStringLiteral("%1 WHERE %2A.toCid = ?1 AND A.cid IS NOT ?1 AND %3").arg(columns, plus, where);
    return role == CashRowsRole::own     ? own
        : role == CashRowsRole::received ? received
                                         : own + QStringLiteral(" UNION ALL ") + received;
}

CashBillRow cashRowOf(const SqlNumericRow &row)
{
    CashBillRow listed;
    listed.rid = row.integer(0);
    listed.time = row.integer(1);
    listed.timed = row.integer(2) != 0;
    listed.countable = row.integer(3) != 0;
    // Money that cannot be read moves no balance.
    listed.income = listed.countable ? row.real(4) : 0.0;
    listed.payout = listed.countable ? row.real(5) : 0.0;
    listed.subCombine = row.integer(6) != 0;
    return listed;
}

QString cashIdsJson(const QList<qint64> &rids)
{
    QString text = QStringLiteral("[");
    for (qsizetype i = 0; i < rids.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(rids.at(i));
    }
    return text + QLatin1Char(']');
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

std::vector<CashBillRow> CashBillRepository::readRows(const QList<qint64> &rids) const
{
    std::vector<CashBillRow> rows;
    AppDatabase &database = dbInstance();
    if (!cash_.cid || rids.isEmpty() || database.changeListener().isClosed())
        return rows;
    database.database().rawQueryNumbers(cashRowsSql(QStringLiteral("A.rid IN (SELECT value FROM json_each(?2))"), true),
                                        {*cash_.cid, cashIdsJson(rids)},
                                        [&rows](const SqlNumericRow &row) { rows.push_back(cashRowOf(row)); });
    std::sort(rows.begin(), rows.end(), cashRowBefore);
    CashLocalDays days;
    for (CashBillRow &row : rows)
        row.day = days.dayOf(row.time);
    return rows;
}

bool CashBillRepository::readDays()
{
    days_.clear();
    outside_.clear();
    AppDatabase &database = dbInstance();
    if (!cash_.cid || database.changeListener().isClosed())
        return false;
    SqlConnection &connection = database.database();
    // An opened file whose day sums wait for their fill after start-up.
    const qint64 cid = *cash_.cid;
    BillAccountSums::fillDaysIfPending(connection, cid);
    bool anyOutside = false;
    connection.rawQueryNumbers(BillAccountSums::accountDaysSql(), {cid}, [&](const SqlNumericRow &row) {
        const qint64 stamp = row.integer(0);
        if (stamp == 0) {
            anyOutside = true;
            return;
        }
        DaySum day;
        day.day = QDate(int(stamp / 10000), int(stamp / 100 % 100), int(stamp % 100)).toJulianDay();
        day.bills = int(row.integer(1));
        day.income = row.real(2);
        day.payout = row.real(3);
        days_.push_back(day);
    });
    // The bills whose money time has no day in the sums, one by one: their
    // local days are this program's.
    if (anyOutside) {
        // Before and after the days kept, each a range of the indexes over
        // the money time (a time that is no number sorts after every one).
        const QString time = BillAccountSums::moneyTimeSql(QStringLiteral("A"));
        for (const QString &range : {QStringLiteral("%1 < %2").arg(time).arg(BillAccountSums::kFirstDayMs),
                                     QStringLiteral("%1 > %2").arg(time).arg(BillAccountSums::kLastDayMs)})
            connection.rawQueryNumbers(cashRowsSql(range, false), {cid},
                                       [this](const SqlNumericRow &row) { outside_.push_back(cashRowOf(row)); });
        std::sort(outside_.begin(), outside_.end(), cashRowBefore);
        CashLocalDays localDays;
        for (CashBillRow &row : outside_) {
            row.day = localDays.dayOf(row.time);
            DaySum day;
            day.day = row.day;
            day.bills = 1;
            day.income = row.income;
            day.payout = row.payout;
            days_.push_back(day);
        }
        // Newest day first, each day once.
        std::stable_sort(days_.begin(), days_.end(), [](const DaySum &a, const DaySum &b) { return a.day > b.day; });
        std::vector<DaySum> merged;
        for (const DaySum &day : days_) {
            if (!merged.empty() && merged.back().day == day.day) {
                merged.back().bills += day.bills;
                merged.back().income += day.income;
                merged.back().payout += day.payout;
            } else {
                merged.push_back(day);
            }
        }
        days_ = std::move(merged);
    }
    return true;
}

QString CashBillRepository::periodOfDay(qint64 day) const
{
    if (dayPeriodsCode_ != startDay_) {
        dayPeriods_.clear();
        dayPeriodsCode_ = startDay_;
    }
    auto found = dayPeriods_.constFind(day);
    if (found == dayPeriods_.cend()) {
        // A bill's period follows from its day alone, whatever the code.
        const QString key
            = dateKeyOf(monthStartOfDate(QDate::fromJulianDay(day).startOfDay(), startDay_).date(), false);
        found = dayPeriods_.insert(day, key);
    }
    return *found;
}

void CashBillRepository::regroup(QHash<QString, PeriodRows> kept)
{
    periods_.clear();
    loaded_.clear();
    tops_.clear();
    spans_.clear();
    monthIncomes_.clear();
    dayFlows_.clear();
    dayIncomes_.reset();
    // The balance after the newest bill: the start balance and every listed
    // bill's money, then each period's taken away for the one before it.
    ExactSum running;
    running.add(startBalance(cash_));
    for (const DaySum &day : days_) {
        running.add(day.income);
        running.subtract(day.payout);
    }
    int first = 0;
    // Each period's newest and oldest day; their local midnights, the dear
    // part, are worked out once a period below.
    std::vector<std::pair<qint64, qint64>> periodDays;
    std::vector<SQLIncomeBean> periodTotals;
    for (const DaySum &day : days_) {
        const QString key = periodOfDay(day.day);
        if (periods_.empty() || periods_.back().key != key) {
            periods_.push_back({key, first, 0, -1});
            tops_.push_back(running);
            periodDays.push_back({day.day, day.day});
            periodTotals.emplace_back();
            periodTotals.back().date = key;
        }
        periods_.back().count += day.bills;
        periodDays.back().second = day.day;
        first += day.bills;
        periodTotals.back().income += day.income;
        periodTotals.back().payout += day.payout;
        dayFlows_.insert(day.day, {day.income, day.payout});
        running.subtract(day.income);
        running.add(day.payout);
    }
    for (const SQLIncomeBean &total : periodTotals)
        monthIncomes_.insert(total.date, total);
    rowCount_ = first;
    spans_.reserve(periodDays.size());
    for (const auto &[newest, oldest] : periodDays)
        spans_.push_back({QDate::fromJulianDay(oldest).startOfDay().toMSecsSinceEpoch(),
                          QDate::fromJulianDay(newest + 1).startOfDay().toMSecsSinceEpoch()});
    loaded_.resize(periods_.size());
    for (std::size_t p = 0; p < periods_.size(); ++p) {
        auto found = kept.find(periods_[p].key);
        if (found == kept.end())
            continue;
        // A period read whole that the sums count otherwise is read again.
        if (found->complete && int(found->rows.size()) != periods_[p].count)
            continue;
        if (int(found->rows.size()) > periods_[p].count)
            continue;
        loaded_[p] = std::move(*found);
        rebalance(int(p));
    }
    for (std::size_t p = 0; p < periods_.size(); ++p)
        placeHeader(int(p));
    computed_ = true;
}

void CashBillRepository::rebalance(int p) const
{
    ExactSum running = tops_[size_t(p)];
    for (CashBillRow &row : loaded_[size_t(p)].rows) {
        row.balance = roundBalance(running.value());
        running.subtract(row.income);
        running.add(row.payout);
    }
}

void CashBillRepository::loadPeriod(int p, std::optional<int> limit) const
{
    PeriodRows &period = loaded_[size_t(p)];
    if (period.complete || (limit && int(period.rows.size()) >= *limit))
        return;
    AppDatabase &database = dbInstance();
    if (!cash_.cid || database.changeListener().isClosed())
        return;
    const auto [from, to] = spans_[size_t(p)];
    const QString time = BillAccountSums::moneyTimeSql(QStringLiteral("A"));
    // The bills of the day sums whose money time lies in the period: its
    // range cut to the days kept, bound so that SQLite seeks the index to
    // the period's newest entry (a second bound, even a constant, left it
    // walking down from the account's newest bill).
    const QString range = QStringLiteral("%1 >= ?2 AND %1 < ?3").arg(time);
    SqlArgs args {*cash_.cid, std::max(from, BillAccountSums::kFirstDayMs),
                  std::min(to, BillAccountSums::kLastDayMs + 1)};
    const QString order = limit ? QStringLiteral(" ORDER BY %1 DESC, A.rid DESC LIMIT ?4").arg(time) : QString();
    if (limit)
        args.append(qint64(*limit));
    std::vector<CashBillRow> rows;
    for (const CashRowsRole role : {CashRowsRole::own, CashRowsRole::received})
        database.database().rawQueryNumbers(cashRowsSql(range, false, role) + order, args,
                                            [&rows](const SqlNumericRow &row) { rows.push_back(cashRowOf(row)); });
    // The bills outside the day sums that fall in the period.
    for (const CashBillRow &row : outside_) {
        if (row.time >= from && row.time < to)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), cashRowBefore);
    if (limit && int(rows.size()) > *limit)
        rows.resize(size_t(*limit));
    CashLocalDays days;
    for (CashBillRow &row : rows)
        row.day = days.dayOf(row.time);
    period.complete = !limit || int(rows.size()) >= periods_[size_t(p)].count;
    // The sums count what the rows are: a period read whole lists what the
    // reading found (the sums and the rows disagree only when a zone's days
    // do).
    period.rows = std::move(rows);
    rebalance(p);
}

void CashBillRepository::placeHeader(int p) const
{
    CashBillPeriod &period = periods_[size_t(p)];
    period.header = -1;
    if (period.count <= 0)
        return;
    loadPeriod(p, kHeadRows);
    const auto find = [&] {
        const std::vector<CashBillRow> &rows = loaded_[size_t(p)].rows;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].subCombine)
                return int(i);
        }
        return -1;
    };
    int local = find();
    if (local < 0 && !loaded_[size_t(p)].complete) {
        loadPeriod(p, std::nullopt);
        local = find();
    }
    period.header = period.first + (local < 0 ? period.count - 1 : std::min(local, period.count - 1));
}

int CashBillRepository::periodOfIndex(int index) const
{
    if (index < 0 || index >= rowCount_)
        return -1;
    const auto place = std::upper_bound(periods_.cbegin(), periods_.cend(), index,
                                        [](int value, const CashBillPeriod &period) { return value < period.first; });
    return int(place - periods_.cbegin()) - 1;
}

const CashBillRow *CashBillRepository::readRow(int index) const
{
    const int p = periodOfIndex(index);
    if (p < 0)
        return nullptr;
    const std::vector<CashBillRow> &rows = loaded_[size_t(p)].rows;
    const std::size_t local = std::size_t(index - periods_[size_t(p)].first);
    return local < rows.size() ? &rows[local] : nullptr;
}

CashBillRow CashBillRepository::row(int index) const
{
    const int p = periodOfIndex(index);
    if (p < 0)
        return {};
    if (const CashBillRow *found = readRow(index))
        return *found;
    loadPeriod(p, std::nullopt);
    if (const CashBillRow *found = readRow(index))
        return *found;
    return {};
}

void CashBillRepository::readBills(int first, int count) const
{
    QList<qint64> rids;
    const int last = std::min(first + count, rowCount());
    for (int i = std::max(first, 0); i < last; ++i) {
        // Of the rows after the first, only those already read come along.
        const CashBillRow *found = i == first ? nullptr : readRow(i);
        if (i == first) {
            const CashBillRow asked = row(i);
            if (asked.rid && !read_.contains(asked.rid))
                rids.append(asked.rid);
            continue;
        }
        if (!found)
            break;
        if (!read_.contains(found->rid))
            rids.append(found->rid);
    }
    if (rids.isEmpty() || dbInstance().changeListener().isClosed())
        return;
    // Bills no row shows any more are let go; a row shown again reads its
    // page again.
    if (read_.size() + rids.size() > kMostReadBills)
        read_.clear();
    const QList<SqlRow> found
        = dbInstance().database().rawQuery(QStringLiteral("SELECT * FROM bill_record WHERE rid IN (SELECT value FROM "
                                                          "json_each(?1))"),
                                           {cashIdsJson(rids)});
    BillLoadOptions options;
    options.inCash = true;
    for (const SqlRow &row : found) {
        BillBean bill = BillDao::fromRow(row);
        bill.loadAll(options);
        const qint64 rid = bill.rid.value_or(0);
        read_.insert(rid, std::move(bill));
    }
}

void CashBillRepository::readLeftOut()
{
    leftOut_.clear();
    AppDatabase &database = dbInstance();
    if (!cash_.cid || database.changeListener().isClosed())
        return;
    // Through the index of the bills whose money cannot be read, whose
    // condition this repeats word for word; the unary plus keeps SQLite off
    // the account indexes.
    static const QString sql
        = QStringLiteral("SELECT rid FROM bill_record WHERE NOT %1 AND (+cid = ?1 OR +toCid = ?1) AND NOT (cid IS "
                         "toCid AND IFNULL(payState, 0) NOT IN (1, 2)) ORDER BY %2 DESC, rid DESC")
              .arg(CountableAmount::billRowSql(), BillAccountSums::moneyTimeSql(QString()));
    database.database().rawQueryNumbers(sql, {*cash_.cid},
                                        [this](const SqlNumericRow &row) { leftOut_.append(row.integer(0)); });
}

int CashBillRepository::indexOf(qint64 time, qint64 rid) const
{
    // The period whose money times hold `time`: the spans run newest first.
    const auto place
        = std::lower_bound(spans_.cbegin(), spans_.cend(), time,
                           [](const std::pair<qint64, qint64> &span, qint64 value) { return span.first > value; });
    if (place == spans_.cend() || time >= place->second)
        return -1;
    const int p = int(place - spans_.cbegin());
    CashBillRow key;
    key.time = time;
    key.rid = rid;
    const auto search = [&]() -> int {
        const std::vector<CashBillRow> &rows = loaded_[size_t(p)].rows;
        const auto found = std::lower_bound(rows.cbegin(), rows.cend(), key, cashRowBefore);
        if (found == rows.cend())
            return -2;
        if (found->rid != rid || found->time != time)
            return -1;
        return periods_[size_t(p)].first + int(found - rows.cbegin());
    };
    int index = search();
    if (index == -2 && !loaded_[size_t(p)].complete) {
        loadPeriod(p, std::nullopt);
        index = search();
    }
    return index < 0 ? -1 : index;
}

int CashBillRepository::indexOf(const BillBean &bill) const
{
    return indexOf(cashTimeMs(bill), bill.rid.value_or(0));
}

BillBean CashBillRepository::billAt(int index, int ahead) const
{
    if (index < 0 || index >= rowCount())
        return {};
    const CashBillRow listed = row(index);
    if (!read_.contains(listed.rid))
        readBills(index, std::max(ahead, 1));
    const auto found = read_.constFind(listed.rid);
    // Gone from the table before its event came: its row stands as it was.
    BillBean bill = found == read_.cend() ? standIn(index) : *found;
    bill.balance = listed.balance;
    return bill;
}

BillBean CashBillRepository::standIn(int index) const
{
    BillBean bill;
    if (index < 0 || index >= rowCount())
        return bill;
    const CashBillRow listed = row(index);
    bill.rid = listed.rid;
    if (listed.timed)
        bill.billTime = QDateTime::fromMSecsSinceEpoch(listed.time);
    bill.balance = listed.balance;
    bill.amountCountable = listed.countable;
    // Only whether it is a part matters to the neighbours of the rows.
    if (listed.subCombine)
        bill.combine = QStringLiteral("0");
    return bill;
}

QCoro::Task<QList<BillBean>> CashBillRepository::query(std::optional<qint64> pageSize, std::optional<qint64> offset)
{
    QList<BillBean> bills;
    const int from = int(std::clamp<qint64>(offset.value_or(0), 0, rowCount()));
    const int to = pageSize ? int(std::min<qint64>(from + std::max<qint64>(*pageSize, 0), rowCount())) : rowCount();
    bills.reserve(to - from);
    for (int i = from; i < to; ++i)
        bills.append(billAt(i, to - i));
    co_return bills;
}

QCoro::Task<bool> CashBillRepository::reload()
{
    const QPointer<CashBillRepository> self(this);
    const std::optional<Hold> held = co_await hold();
    if (!held || !self)
        co_return true;
    readDays();
    read_.clear();
    changed_.clear();
    ++readings_;
    regroup({});
    readLeftOut();
    noMore().set(true);
    bills().refresh();
    co_return true;
}

double CashBillRepository::startBalance(const CashBean &cash)
{
    const double limit = cash.creditLimit.value_or(0.0);
    return cash.isCredit && limit > 0 ? cash.amount - limit : cash.amount;
}

QString CashBillRepository::periodKey(const BillBean &bill) const
{
    return dateKeyOf(monthStartOfDate(cashTimeOrEpoch(bill), startDay_).date(), false);
}

QString CashBillRepository::dayKey(const BillBean &bill)
{
    return dateKeyOf(cashTimeOrEpoch(bill).date(), true);
}

SQLIncomeBean CashBillRepository::monthIncome(const QString &key) const
{
    SQLIncomeBean empty;
    empty.date = key;
    return monthIncomes_.value(key, empty);
}

SQLIncomeBean CashBillRepository::dayIncome(const QString &key) const
{
    SQLIncomeBean entry;
    entry.date = key;
    // "yyyy-MM-dd", as dayKey writes it.
    const QDate day = key.size() == 10 ? QDate(key.left(4).toInt(), key.mid(5, 2).toInt(), key.right(2).toInt())
                                       : QDate::fromString(key, QStringLiteral("yyyy-MM-dd"));
    if (const auto found = dayFlows_.constFind(day.toJulianDay()); day.isValid() && found != dayFlows_.cend()) {
        entry.income = found->first;
        entry.payout = found->second;
    }
    return entry;
}

const QHash<QString, SQLIncomeBean> &CashBillRepository::dayIncomes() const
{
    if (!dayIncomes_) {
        QHash<QString, SQLIncomeBean> made;
        for (auto it = dayFlows_.cbegin(); it != dayFlows_.cend(); ++it) {
            SQLIncomeBean entry;
            entry.date = dateKeyOf(QDate::fromJulianDay(it.key()), true);
            entry.income = it->first;
            entry.payout = it->second;
            made.insert(entry.date, entry);
        }
        dayIncomes_ = std::move(made);
    }
    return *dayIncomes_;
}

void CashBillRepository::calculateMonthIncome()
{
    regroup({});
}

QCoro::Task<> CashBillRepository::onCashLoaded()
{
    // The list follows the bill events alone; its balances are its own.
    co_return;
}

QCoro::Task<> CashBillRepository::onBillEvent(EventBill event)
{
    switch (event.kind) {
    case BillChange::created:
        // A saved bill names itself: it is read and placed like an edited
        // one, far cheaper than reading the account's periods again, and the
        // list ends up as a reload would leave it.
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
    const QSet<qint64> named(event.rids.cbegin(), event.rids.cend());
    // The rows read so far, by period, without the named bills; those read
    // again join the periods they now fall in where those were read that far.
    QHash<QString, PeriodRows> kept;
    if (computed_) {
        for (std::size_t p = 0; p < periods_.size(); ++p) {
            PeriodRows rows = std::move(loaded_[p]);
            std::erase_if(rows.rows, [&named](const CashBillRow &row) { return named.contains(row.rid); });
            kept.insert(periods_[p].key, std::move(rows));
        }
    }
    std::vector<CashBillRow> joined;
    if (event.kind != BillChange::deleted)
        joined = readRows(QList<qint64>(named.cbegin(), named.cend()));
    for (const CashBillRow &row : joined) {
        auto found = kept.find(periodOfRow(row));
        if (found == kept.end())
            continue;
        std::vector<CashBillRow> &rows = found->rows;
        const auto place = std::lower_bound(rows.begin(), rows.end(), row, cashRowBefore);
        // A period read in part holds its newest rows: an older bill waits
        // for the period's reading.
        if (!found->complete && place == rows.end())
            continue;
        rows.insert(place, row);
    }
    readDays();
    for (const qint64 rid : named) {
        read_.remove(rid);
        changed_.insert(rid);
    }
    regroup(std::move(kept));
    readLeftOut();
    bills().refresh();
}
