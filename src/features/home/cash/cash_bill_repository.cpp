#include "features/home/cash/cash_bill_repository.h"

#include "common/app_events.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "core/db/app_database.h"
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
#include <system_error>
#include <thread>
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
// out of the account (the rule of CashBillFlow::of; meaningless for money
// that cannot be read, which the reader counts as none: the condition over
// six columns is the dearest part of the statement, so it is evaluated once)
// and whether it is a part of a combined payment.
QString cashRowsSql(bool byIds)
{
    static const QString countable = CountableAmount::billRowSql(QStringLiteral("A"));
    static const QString pay = QStringLiteral("IFNULL(A.payAmount, IFNULL(A.amount, 0))");
    static const QString sql
        = QStringLiteral("SELECT A.rid,"
                         " CASE WHEN A.payState = 2 AND A.bnplPaidTime IS NOT NULL THEN A.bnplPaidTime"
                         " ELSE IFNULL(A.billTime, 0) END,"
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
                         " FROM bill_record AS A WHERE %3 AND (%4cid = ?1 OR %4toCid = ?1)"
                         " AND NOT (A.cid IS A.toCid AND IFNULL(A.payState, 0) NOT IN (1, 2))")
              .arg(countable, pay);
    // Named bills are found by their ids; the unary plus keeps SQLite from
    // going through the account's indexes (every bill of the account) for
    // them instead.
    return byIds ? sql.arg(QStringLiteral("A.rid IN (SELECT value FROM json_each(?2))"), QStringLiteral("+A."))
                 : sql.arg(QStringLiteral("1"), QStringLiteral("A."));
}

// The listed bills of account ?1 whose ids lie in [?2, ?3]: the range is
// part of each index's search, so each part reads only its own bills.
QString cashRowsInRangeSql()
{
    static const QString sql = cashRowsSql(false).replace(
        QStringLiteral("(A.cid = ?1 OR A.toCid = ?1)"),
        QStringLiteral(
            "((A.cid = ?1 AND A.rid >= ?2 AND A.rid <= ?3) OR (A.toCid = ?1 AND A.rid >= ?2 AND A.rid <= ?3))"));
    return sql;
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

qint64 cashPartedReadFrom = CashBillRepository::kPartedReadFrom;

// Every listed bill of the account, read in parts of about as many bills
// each, each part on a connection and a thread of its own: the reading is
// SQLite's work over scattered rows, which the parts share. None when the
// account has fewer bills, when the file cannot be read by another
// connection, or when a write of this connection is not committed yet
// (another connection would not see it); the caller then reads it alone.
std::optional<std::vector<CashBillRow>> cashRowsInParts(SqlConnection &connection, qint64 cid)
{
    if (connection.isInTransaction() || connection.path().isEmpty() || connection.path().startsWith(QLatin1Char(':')))
        return std::nullopt;
    const auto number = [&](const QString &sql, const SqlArgs &args) {
        qint64 value = 0;
        connection.rawQueryNumbers(sql, args, [&value](const SqlNumericRow &row) { value = row.integer(0); });
        return value;
    };
    // The account's own bills by id, and the count of those it receives,
    // from the indexes alone.
    std::vector<qint64> ownRids;
    connection.rawQueryNumbers(QStringLiteral("SELECT rid FROM bill_record WHERE cid = ?1 ORDER BY rid"), {cid},
                               [&ownRids](const SqlNumericRow &row) { ownRids.push_back(row.integer(0)); });
    const qint64 own = qint64(ownRids.size());
    const qint64 received = number(QStringLiteral("SELECT COUNT(*) FROM bill_record WHERE toCid = ?1"), {cid});
    if (own + received < cashPartedReadFrom || own == 0)
        return std::nullopt;
    constexpr int kParts = 4;
    // The parts are cut among the account's own bills so that each costs
    // about as much to read: a bill costs its row, and one that lies far from
    // the bill before it also a page of the table of its own, counted as two
    // rows. Where an account's bills lie together in the file (moved into it,
    // imported at once) a page holds a dozen of them; where they are spread
    // among other accounts' bills each one needs a page. Cut by count alone,
    // the part over the spread bills read many times the pages of the others
    // and the whole reading waited for it. Part i holds the ids from its cut
    // up to the one before the next cut, the last one every id above.
    static constexpr qint64 kRowsPerPage = 12;
    const auto costOf = [&ownRids](std::size_t i) {
        const qint64 gap = i == 0 ? kRowsPerPage : ownRids[i] - ownRids[i - 1];
        return 1.0 + 2.0 * double(std::min(gap, kRowsPerPage)) / double(kRowsPerPage);
    };
    double totalCost = 0;
    for (std::size_t i = 0; i < ownRids.size(); ++i)
        totalCost += costOf(i);
    std::vector<qint64> cuts {std::numeric_limits<qint64>::min()};
    // The place among the own bills where each part begins, and the end.
    std::vector<std::size_t> firsts {0};
    double reached = 0;
    for (std::size_t i = 0; i < ownRids.size() && int(cuts.size()) < kParts; ++i) {
        if (reached >= totalCost * double(cuts.size()) / kParts) {
            cuts.push_back(ownRids[i]);
            firsts.push_back(i);
        }
        reached += costOf(i);
    }
    while (int(cuts.size()) < kParts) {
        cuts.push_back(std::numeric_limits<qint64>::max());
        firsts.push_back(ownRids.size());
    }
    firsts.push_back(ownRids.size());
    std::vector<qint64>().swap(ownRids);
    const auto lastOf = [&cuts](int part) {
        return part + 1 == kParts ? std::numeric_limits<qint64>::max() : cuts[size_t(part) + 1] - 1;
    };
    const QString path = connection.path();
    const QString sql = cashRowsInRangeSql();
    // Room made here: what a thread allocates stays in its own heap once it
    // ended, which would hold the page's memory above what it uses.
    std::vector<std::vector<CashBillRow>> parts(kParts);
    for (std::size_t part = 0; part < parts.size(); ++part)
        parts[part].reserve(firsts[part + 1] - firsts[part] + std::size_t(received) + 16);
    // Not a vector of bool: each thread writes its own element.
    std::vector<char> failed(kParts, 0);
    std::vector<std::thread> threads;
    threads.reserve(kParts);
    // A thread the system refuses leaves the reading to the caller, once
    // those already started have ended.
    bool started = true;
    for (int part = 0; part < kParts && started; ++part) {
        try {
            threads.emplace_back([&, part] {
                try {
                    SqlConnection reader(path);
                    // Each part goes through its rows in id order: a few pages
                    // at a time are all it reads again.
                    reader.execute(QStringLiteral("PRAGMA cache_size = -256"));
                    std::vector<CashBillRow> &rows = parts[size_t(part)];
                    reader.rawQueryNumbers(sql, {cid, cuts[size_t(part)], lastOf(part)},
                                           [&rows](const SqlNumericRow &row) { rows.push_back(cashRowOf(row)); });
                    // Each part is put in order on its own thread; the caller
                    // only merges them.
                    std::sort(rows.begin(), rows.end(), cashRowBefore);
                } catch (const std::exception &) {
                    failed[size_t(part)] = 1;
                }
            });
        } catch (const std::system_error &) {
            started = false;
        }
    }
    for (std::thread &thread : threads)
        thread.join();
    if (!started || std::find(failed.cbegin(), failed.cend(), 1) != failed.cend())
        return std::nullopt;
    std::size_t total = 0;
    for (const std::vector<CashBillRow> &part : parts)
        total += part.size();
    std::vector<CashBillRow> rows = std::move(parts.front());
    rows.reserve(total);
    // Where each sorted part begins and the last one ends.
    std::vector<std::size_t> bounds {0, rows.size()};
    for (std::size_t part = 1; part < parts.size(); ++part) {
        rows.insert(rows.end(), parts[part].cbegin(), parts[part].cend());
        std::vector<CashBillRow>().swap(parts[part]);
        bounds.push_back(rows.size());
    }
    // Neighbouring parts merged two by two until one is left.
    const auto at = [&rows](std::size_t index) { return rows.begin() + std::ptrdiff_t(index); };
    while (bounds.size() > 2) {
        std::vector<std::size_t> merged {0};
        for (std::size_t i = 1; i + 1 < bounds.size(); i += 2) {
            std::inplace_merge(at(bounds[i - 1]), at(bounds[i]), at(bounds[i + 1]), cashRowBefore);
            merged.push_back(bounds[i + 1]);
        }
        if (bounds.size() % 2 == 0)
            merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
    return rows;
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

// The totals of `key`, made empty when it has none yet. The reference holds
// until the next entry is made in `map`.
SQLIncomeBean &flowTotalOf(QHash<QString, SQLIncomeBean> &map, const QString &key)
{
    auto entry = map.find(key);
    if (entry == map.end()) {
        SQLIncomeBean fresh;
        fresh.date = key;
        entry = map.insert(key, fresh);
    }
    return *entry;
}

void addFlowTo(SQLIncomeBean &total, const CashBillRow &row)
{
    total.income += row.income;
    total.payout += row.payout;
}

} // namespace

void CashBillRepository::setPartedReadFrom(qint64 bills)
{
    cashPartedReadFrom = bills > 0 ? bills : kPartedReadFrom;
}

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

std::vector<CashBillRow> CashBillRepository::readRows(const QList<qint64> *rids) const
{
    std::vector<CashBillRow> rows;
    AppDatabase &database = dbInstance();
    if (!cash_.cid || database.changeListener().isClosed())
        return rows;
    SqlArgs args {*cash_.cid};
    if (rids) {
        if (rids->isEmpty())
            return rows;
        args.append(cashIdsJson(*rids));
    }
    std::optional<std::vector<CashBillRow>> parted;
    if (!rids)
        parted = cashRowsInParts(database.database(), *cash_.cid);
    if (parted) {
        rows = std::move(*parted);
    } else {
        database.database().rawQueryNumbers(cashRowsSql(rids != nullptr), args,
                                            [&rows](const SqlNumericRow &row) { rows.push_back(cashRowOf(row)); });
        // The rows come in the order of the index; in time order most fall
        // on the day of the one before, so they are sorted before their days
        // are worked out (the parts come sorted).
        std::sort(rows.begin(), rows.end(), cashRowBefore);
    }
    CashLocalDays days;
    for (CashBillRow &row : rows)
        row.day = days.dayOf(row.time);
    return rows;
}

void CashBillRepository::readBills(int first, int count) const
{
    QList<qint64> rids;
    const int last = std::min(first + count, rowCount());
    for (int i = std::max(first, 0); i < last; ++i) {
        if (!read_.contains(rows_[size_t(i)].rid))
            rids.append(rows_[size_t(i)].rid);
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

int CashBillRepository::indexOf(qint64 time, qint64 rid) const
{
    CashBillRow key;
    key.time = time;
    key.rid = rid;
    const auto place = std::lower_bound(rows_.cbegin(), rows_.cend(), key, cashRowBefore);
    if (place == rows_.cend() || place->rid != rid || place->time != time)
        return -1;
    return int(place - rows_.cbegin());
}

int CashBillRepository::indexOf(const BillBean &bill) const
{
    return indexOf(cashTimeMs(bill), bill.rid.value_or(0));
}

BillBean CashBillRepository::billAt(int index, int ahead) const
{
    if (index < 0 || index >= rowCount())
        return {};
    const CashBillRow &row = rows_[size_t(index)];
    if (!read_.contains(row.rid))
        readBills(index, std::max(ahead, 1));
    const auto found = read_.constFind(row.rid);
    // Gone from the table before its event came: its row stands as it was.
    BillBean bill = found == read_.cend() ? standIn(index) : *found;
    bill.balance = row.balance;
    return bill;
}

BillBean CashBillRepository::standIn(int index) const
{
    BillBean bill;
    if (index < 0 || index >= rowCount())
        return bill;
    const CashBillRow &row = rows_[size_t(index)];
    bill.rid = row.rid;
    if (row.timed)
        bill.billTime = QDateTime::fromMSecsSinceEpoch(row.time);
    bill.balance = row.balance;
    bill.amountCountable = row.countable;
    // Only whether it is a part matters to the neighbours of the rows.
    if (row.subCombine)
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
    rows_ = readRows(nullptr);
    read_.clear();
    changed_.clear();
    ++readings_;
    calculateMonthIncome();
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

QString CashBillRepository::periodOfRow(const CashBillRow &row) const
{
    if (dayPeriodsCode_ != startDay_) {
        dayPeriods_.clear();
        dayPeriodsCode_ = startDay_;
    }
    auto found = dayPeriods_.constFind(row.day);
    if (found == dayPeriods_.cend()) {
        // A bill's period follows from its day alone, whatever the code.
        const QString key
            = dateKeyOf(monthStartOfDate(QDateTime::fromMSecsSinceEpoch(row.time), startDay_).date(), false);
        found = dayPeriods_.insert(row.day, key);
    }
    return *found;
}

QString CashBillRepository::dayOfRow(const CashBillRow &row) const
{
    return dateKeyOf(QDate::fromJulianDay(row.day), true);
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
    for (const CashBillRow &row : rows_) {
        if (!row.countable)
            rids.append(row.rid);
    }
    return rids;
}

void CashBillRepository::calculateMonthIncome()
{
    monthIncomes_.clear();
    dayIncomes_.clear();
    // The exact sum, rounded once per row: no drift from the balance the
    // account manager sums in the database, however long the history.
    ExactSum running;
    running.add(startBalance(cash_));
    // The bills of one day come one after another, so each day's keys are
    // made, and its totals found, once.
    std::optional<qint64> keyedDay;
    SQLIncomeBean *periodTotal = nullptr;
    SQLIncomeBean *dayTotal = nullptr;
    for (auto row = rows_.rbegin(); row != rows_.rend(); ++row) {
        running.add(row->income);
        running.subtract(row->payout);
        row->balance = roundBalance(running.value());
        if (keyedDay != row->day) {
            keyedDay = row->day;
            periodTotal = &flowTotalOf(monthIncomes_, periodOfRow(*row));
            dayTotal = &flowTotalOf(dayIncomes_, dayOfRow(*row));
        }
        addFlowTo(*periodTotal, *row);
        addFlowTo(*dayTotal, *row);
    }
    total_ = std::move(running);
    computed_ = true;
    rebuildPeriods();
}

void CashBillRepository::rebuildPeriods()
{
    periods_.clear();
    QString key;
    for (int i = 0; i < rowCount(); ++i) {
        const CashBillRow &row = rows_[size_t(i)];
        if (i == 0 || row.day != rows_[size_t(i - 1)].day)
            key = periodOfRow(row);
        if (periods_.empty() || periods_.back().key != key)
            periods_.push_back({key, i, 0, -1});
        CashBillPeriod &period = periods_.back();
        ++period.count;
        if (period.header < 0 && !row.subCombine)
            period.header = i;
    }
    for (CashBillPeriod &period : periods_) {
        if (period.header < 0)
            period.header = period.first + period.count - 1;
    }
}

void CashBillRepository::patchMonthIncome(const std::vector<CashBillRow> &gone, const std::vector<CashBillRow> &joined)
{
    const auto placeOf = [this](const CashBillRow &row) {
        return qsizetype(std::lower_bound(rows_.cbegin(), rows_.cend(), row, cashRowBefore) - rows_.cbegin());
    };
    // Where each changed bill lies (or would lie) in the list now, with its
    // period and day.
    struct Touched
    {
        qsizetype place;
        QString period;
        qint64 day;
    };
    QList<Touched> touched;
    qsizetype newest = -1;
    const auto note = [&](const CashBillRow &row, int sign) {
        if (sign > 0) {
            total_.add(row.income);
            total_.subtract(row.payout);
        } else {
            total_.subtract(row.income);
            total_.add(row.payout);
        }
        const qsizetype place = placeOf(row);
        newest = std::max(newest, place);
        touched.append({place, periodOfRow(row), row.day});
    };
    for (const CashBillRow &row : gone)
        note(row, -1);
    for (const CashBillRow &row : joined)
        note(row, 1);

    // The balance after a bill is the start balance and the effects of it
    // and of every older bill: the total less the effects of the newer
    // ones, the same exact sum rounded once. Bills older than every change
    // keep theirs.
    ExactSum running = total_;
    const qsizetype last = std::min<qsizetype>(newest, qsizetype(rows_.size()) - 1);
    for (qsizetype k = 0; k <= last; ++k) {
        CashBillRow &row = rows_[size_t(k)];
        row.balance = roundBalance(running.value());
        running.subtract(row.income);
        running.add(row.payout);
    }

    // A period's and a day's bills lie next to each other in the list, and
    // next to where a changed bill of it lies; each touched entry is added
    // up again oldest bill first, as the full computation adds.
    const qsizetype count = qsizetype(rows_.size());
    const auto recount
        = [&](QHash<QString, SQLIncomeBean> &map, const QString &key, qsizetype place, const auto &within) {
              qsizetype from = std::min(place, count);
              qsizetype to = from;
              while (from > 0 && within(rows_[size_t(from - 1)]))
                  --from;
              while (to < count && within(rows_[size_t(to)]))
                  ++to;
              if (from == to) {
                  map.remove(key);
                  return;
              }
              SQLIncomeBean entry;
              entry.date = key;
              for (qsizetype i = to - 1; i >= from; --i) {
                  entry.income += rows_[size_t(i)].income;
                  entry.payout += rows_[size_t(i)].payout;
              }
              map.insert(key, entry);
          };
    QSet<QString> periods;
    QSet<qint64> days;
    for (const Touched &change : std::as_const(touched)) {
        if (!periods.contains(change.period)) {
            periods.insert(change.period);
            recount(monthIncomes_, change.period, change.place,
                    [&](const CashBillRow &row) { return periodOfRow(row) == change.period; });
        }
        if (!days.contains(change.day)) {
            days.insert(change.day);
            recount(dayIncomes_, dateKeyOf(QDate::fromJulianDay(change.day), true), change.place,
                    [&](const CashBillRow &row) { return row.day == change.day; });
        }
    }
    rebuildPeriods();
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
    const QSet<qint64> named(event.rids.cbegin(), event.rids.cend());
    // The list stays in order throughout: each bill leaves its old place
    // and, read again, is inserted at its new one. A bill edited into the
    // account joins the list, one edited out of it or gone leaves it.
    std::vector<CashBillRow> gone;
    std::erase_if(rows_, [&](const CashBillRow &row) {
        if (!named.contains(row.rid))
            return false;
        gone.push_back(row);
        return true;
    });
    std::vector<CashBillRow> joined;
    if (event.kind != BillChange::deleted) {
        const QList<qint64> rids(named.cbegin(), named.cend());
        joined = readRows(&rids);
        for (const CashBillRow &row : joined)
            rows_.insert(std::lower_bound(rows_.begin(), rows_.end(), row, cashRowBefore), row);
    }
    for (const qint64 rid : named) {
        read_.remove(rid);
        changed_.insert(rid);
    }
    if (computed_)
        patchMonthIncome(gone, joined);
    else
        calculateMonthIncome();
    bills().refresh();
}
