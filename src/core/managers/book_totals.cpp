#include "core/managers/book_totals.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/app_database.h"
#include "core/db/beans/json_kinds.h"
#include "core/db/bill_month_sums.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/daos/placeholders.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_bill_totals.h"

#include <algorithm>
#include <cmath>

namespace {

const QueryAdapter &bookTotalsAdapter()
{
    return dbInstance().dao<BillDao>().queryAdapter();
}

// The grouped statement's query: the books alone.
IncomeQuery bookTotalsQuery(const QList<qint64> &bids)
{
    IncomeQuery query;
    query.where.bids = bids;
    return query;
}

// The grouped statement per `key` over the bills of `part`.
SqlCondition bookTotalsPartStatement(const IncomeQuery &query, const QString &key, const QString &part,
                                     const QString &indexedBy = QString())
{
    return BillController::incomeKeyedStatement(query, key, SqlCondition {part, {}}, indexedBy);
}

// A bill the sums hold: it has a time and is not left out.
QString bookTotalsSummedSql()
{
    return QStringLiteral("(A.billTime IS NOT NULL AND NOT ") + BillMonthSums::outsideSql(QStringLiteral("A"))
        + QLatin1Char(')');
}

// Of the bills the sums hold, those the grouped statement weighs otherwise:
// the sums leave the money of a bill kept out of the statistics out, take an
// income's amount as it is even below zero and know nothing of a refund
// amount on a bill that names no refund, where the statement counts the
// first, takes nothing below zero and takes the refund amount off.
QString bookTotalsDriftSql()
{
    return QStringLiteral("(COALESCE(A.noStatistics, 0) != 0 OR COALESCE(A.refundAmount, 0) != 0 OR (A.income = 1 "
                          "AND A.amount < 0))");
}

// A key of the sums that stands for no book is the statement's NULL group.
qint64 bookOfSummedKey(qint64 key)
{
    return key == BillMonthSums::kNullKey ? 0 : key;
}

void addBookTotal(BookTotal &into, const BookTotal &part)
{
    into.count += part.count;
    into.income += part.income;
    into.payout += part.payout;
}

} // namespace

BookTotals::BookTotals(QList<qint64> bids)
    : BookTotals(bids, bookTotalsQuery(bids), false)
{
}

BookTotals::BookTotals(QList<qint64> bids, IncomeQuery query, bool tracksLeftOut)
    : bids_(std::move(bids))
    , query_(std::move(query))
    , tracksLeftOut_(tracksLeftOut)
{
    query_.groupEnable = false;
}

std::shared_ptr<BookTotals> BookTotals::ofStatement(const IncomeQuery &query)
{
    return std::shared_ptr<BookTotals>(new BookTotals(query.where.bids, query, true));
}

BookTotal BookTotals::sum() const
{
    BookTotal all;
    for (const BookTotal &book : totals_)
        addBookTotal(all, book);
    return all;
}

namespace {

// The part of `query` the sums can hold: its books, its kind, its fee and
// refund rules and the list's leaving out of combined parts.
IncomeQuery bookTotalsSummable(const IncomeQuery &query)
{
    IncomeQuery plain;
    plain.listConditions = query.listConditions;
    plain.groupEnable = false;
    plain.excludeRefund = query.excludeRefund;
    plain.excludeShouxufei = query.excludeShouxufei;
    plain.where.bids = query.where.bids;
    plain.where.income = query.where.income;
    plain.where.excludeSubCombine = query.where.excludeSubCombine;
    return plain;
}

} // namespace

bool BookTotals::answers(const IncomeQuery &query)
{
    // The sums know neither refund nor reimbursement bills apart from their
    // origin: a statement that counts them is read whole.
    if (!query.excludeRefund.value_or(true) || (query.keyword && !query.keyword->trimmed().isEmpty()))
        return false;
    IncomeQuery flat = query;
    flat.groupEnable = false;
    const SqlCondition full = BillController::incomeStatement(flat);
    const SqlCondition plain = BillController::incomeStatement(bookTotalsSummable(flat));
    return full.text == plain.text && full.args == plain.args;
}

QHash<qint64, BookTotal> BookTotals::statementTotals(const QList<qint64> &bids)
{
    QHash<qint64, BookTotal> totals;
    for (const KeyedIncome &row : BillController::instance().queryIncomePer(bookTotalsQuery(bids), IncomeKey::book))
        totals.insert(row.key, BookTotal {row.totals.count, row.totals.income, row.totals.payout});
    return totals;
}

void BookTotals::readStamps(QHash<qint64, qint64> &into) const
{
    bookTotalsAdapter().queryNumbers(BillMonthSums::writeStampsSql(), {}, [&into](const SqlNumericRow &values) {
        into.insert(values.integer(0), values.integer(1));
    });
}

void BookTotals::readMonths(const std::optional<QList<qint64>> &months)
{
    // The sums of bills of a known kind and type, refunds and reimbursements
    // left out (they are netted on their origin), in whole cents and the rest.
    SqlCondition condition = BillController::generateWhereSql(BillWhereFilter {.bids = bids_});
    // Fee bills (505) and NULL types fail "tid != 505" alike.
    const QString fees = query_.excludeShouxufei.value_or(false) ? QStringLiteral(" AND A.tid != 505") : QString();
    const QString kind = query_.where.income ? QStringLiteral(" AND A.income = %1").arg(*query_.where.income)
                                             : QStringLiteral(" AND A.income != %1").arg(BillMonthSums::kNullKey);
    appendCondition(
        condition,
        SqlCondition {
            QStringLiteral("A.tid NOT IN (506, 507) AND %1%2%3").arg(BillMonthSums::knownTypeSql(), fees, kind), {}},
        QStringLiteral(" AND "));
    if (months) {
        appendCondition(condition,
                        SqlCondition {QStringLiteral("A.month IN (SELECT value FROM json_each(?))"),
                                      {SqlValue(idListJson(*months))}},
                        QStringLiteral(" AND "));
        for (const qint64 month : *months)
            months_.remove(month);
    } else {
        months_.clear();
    }
    const QString sql = QStringLiteral("SELECT A.month, A.bid, sum(A.bills - A.leftOut), total(CASE WHEN A.income = 1 "
                                       "THEN A.inCents END), total(CASE WHEN A.income = 1 THEN A.inRest END), "
                                       "total(CASE WHEN A.income = 2 THEN A.payCents END), total(CASE WHEN A.income = "
                                       "2 THEN A.payRest END) FROM ")
        + BillMonthSums::sourceSql() + condition.whereClause() + QStringLiteral(" GROUP BY A.month, A.bid");
    bookTotalsAdapter().queryNumbers(sql, condition.args, [this](const SqlNumericRow &values) {
        BookTotal &book = months_[values.integer(0)][bookOfSummedKey(values.integer(1))];
        book.count += values.integer(2);
        // Expenses are kept below zero.
        book.income += values.real(3) / 100.0 + values.real(4);
        book.payout -= values.real(5) / 100.0 + values.real(6);
    });
}

void BookTotals::readApartByBook()
{
    apart_.clear();
    apartBooks_.clear();
    apartByBill_ = false;
    const auto take = [this](const SqlCondition &statement) {
        const QList<SqlRow> rows
            = bookTotalsAdapter().queryList(statement.text, statement.args, [](const SqlRow &row) { return row; });
        for (const SqlRow &row : rows) {
            const SQLIncomeBean totals = SQLIncomeBean::fromRow(row);
            addBookTotal(apartBooks_[row.optInteger(QStringLiteral("groupKey")).value_or(0)],
                         BookTotal {totals.count, totals.income, totals.payout});
        }
    };
    take(bookTotalsPartStatement(query_, QStringLiteral("A.bid"), BillMonthSums::outsideSql(QStringLiteral("A")),
                                 outsideIndexed_ ? QLatin1String(BillMonthSums::kOutsideIndex) : QString()));
    take(bookTotalsPartStatement(query_, QStringLiteral("A.bid"), QStringLiteral("A.billTime IS NULL")));
}

void BookTotals::readApart(const std::optional<QList<qint64>> &rids)
{
    QString only;
    if (rids) {
        for (const qint64 rid : *rids)
            apart_.remove(rid);
        if (rids->isEmpty())
            return;
        only = QStringLiteral(" AND A.rid IN (%1)").arg(JsonKinds::idListText(*rids));
    } else {
        apart_.clear();
        apartBooks_.clear();
        apartByBill_ = true;
    }
    // Each bill's weight as the statement takes it (its columns: the key,
    // income, expense, discount and count; read as numbers, for the first
    // reading takes every one of these bills), then its book.
    const auto take = [this](const SqlCondition &statement) {
        const auto finite = [](double value) { return std::isfinite(value) ? value : 0.0; };
        bookTotalsAdapter().queryNumbers(statement.text, statement.args, [this, &finite](const SqlNumericRow &values) {
            apart_.insert(values.integer(0),
                          Apart {0,
                                 BookTotal {qint64(std::trunc(finite(values.real(4)))), finite(values.real(1)),
                                            finite(values.real(2))}});
        });
    };
    // A few bills asked for are found by their own key; every one of them
    // through the index of the bills left out.
    take(bookTotalsPartStatement(query_, QStringLiteral("A.rid"),
                                 QStringLiteral("(") + BillMonthSums::outsideSql(QStringLiteral("A")) + QLatin1Char(')')
                                     + only,
                                 outsideIndexed_ && !rids ? QLatin1String(BillMonthSums::kOutsideIndex) : QString()));
    take(bookTotalsPartStatement(query_, QStringLiteral("A.rid"), QStringLiteral("A.billTime IS NULL") + only));
    if (apart_.isEmpty())
        return;
    const QList<qint64> read = rids ? *rids : apart_.keys();
    bookTotalsAdapter().queryNumbers(
        QStringLiteral("SELECT rid, COALESCE(bid, 0) FROM bill_record WHERE rid IN (SELECT value FROM json_each(?))"),
        {SqlValue(idListJson(read))}, [this](const SqlNumericRow &values) {
            const auto bill = apart_.find(values.integer(0));
            if (bill != apart_.end())
                bill->bid = values.integer(1);
        });
}

SqlCondition BookTotals::driftStatement(const QList<qint64> &bids, const std::optional<QList<qint64>> &rids,
                                        bool indexed)
{
    return driftStatementOf(bookTotalsQuery(bids), rids, indexed);
}

SqlCondition BookTotals::driftStatementOf(const IncomeQuery &query, const std::optional<QList<qint64>> &rids,
                                          bool indexed)
{
    QString part = bookTotalsDriftSql() + QStringLiteral(" AND ") + bookTotalsSummedSql();
    if (rids)
        part += QStringLiteral(" AND A.rid IN (%1)").arg(JsonKinds::idListText(*rids));
    // Without statistics the planner takes the books' index, which for the
    // books of the list is every bill; the few bills asked for are in theirs.
    return bookTotalsPartStatement(query, QStringLiteral("A.rid"), part,
                                   indexed && !rids ? QLatin1String(kDriftIndex) : QString());
}

void BookTotals::readDrift(const std::optional<QList<qint64>> &rids)
{
    if (rids) {
        for (const qint64 rid : *rids)
            drift_.remove(rid);
        if (rids->isEmpty())
            return;
    } else {
        drift_.clear();
    }
    // Each bill's weight as the statement takes it...
    const SqlCondition weights = driftStatementOf(query_, rids, driftIndexed_);
    const QList<SqlRow> rows
        = bookTotalsAdapter().queryList(weights.text, weights.args, [](const SqlRow &row) { return row; });
    if (rows.isEmpty())
        return;
    QHash<qint64, Drift> found;
    for (const SqlRow &row : rows) {
        const SQLIncomeBean totals = SQLIncomeBean::fromRow(row);
        found.insert(row.optInteger(QStringLiteral("groupKey")).value_or(0), Drift {0, totals.income, totals.payout});
    }
    // ...less its weight in the sums (a counted bill's amount: an income's
    // as it is, an expense's when not below zero).
    bookTotalsAdapter().queryNumbers(
        QStringLiteral("SELECT rid, COALESCE(bid, 0), income, amount, COALESCE(noStatistics, 0) = 0 FROM bill_record "
                       "WHERE rid IN (SELECT value FROM json_each(?))"),
        {SqlValue(idListJson(found.keys()))}, [&found](const SqlNumericRow &values) {
            const auto drift = found.find(values.integer(0));
            if (drift == found.end())
                return;
            drift->bid = values.integer(1);
            const double amount = values.real(3);
            if (values.integer(4) == 0)
                return;
            if (values.integer(2) == 1)
                drift->income -= std::abs(amount);
            else if (values.integer(2) == 2 && amount >= 0)
                drift->payout -= amount;
        });
    drift_.insert(found);
}

void BookTotals::readLeftOut()
{
    if (!tracksLeftOut_)
        return;
    // The bills whose money cannot be counted are few and have an index of
    // their own; the statement is asked only which of them it would take,
    // where by itself it would go through every bill of its books.
    const auto ridOf = [](const SqlRow &row) { return row.integer(QStringLiteral("rid")); };
    const QList<qint64> uncountable = bookTotalsAdapter().queryList(CashBillTotals::leftOutBillsSql(), {}, ridOf);
    leftOut_.clear();
    if (uncountable.isEmpty())
        return;
    const SqlCondition statement = BillController::leftOutPartStatement(
        query_, SqlCondition {QStringLiteral("A.rid IN (%1)").arg(JsonKinds::idListText(uncountable)), {}});
    leftOut_ = bookTotalsAdapter().queryList(statement.text, statement.args, ridOf);
}

void BookTotals::addUp()
{
    ++version_;
    totals_.clear();
    for (const QHash<qint64, BookTotal> &month : std::as_const(months_)) {
        for (auto it = month.cbegin(); it != month.cend(); ++it)
            addBookTotal(totals_[it.key()], it.value());
    }
    for (auto it = apartBooks_.cbegin(); it != apartBooks_.cend(); ++it)
        addBookTotal(totals_[it.key()], it.value());
    for (const Apart &bill : std::as_const(apart_))
        addBookTotal(totals_[bill.bid], bill.total);
    for (const Drift &drift : std::as_const(drift_)) {
        BookTotal &book = totals_[drift.bid];
        book.income += drift.income;
        book.payout += drift.payout;
    }
    // A book none of whose bills counts has no row, as in the statement.
    totals_.removeIf([](const QHash<qint64, BookTotal>::iterator it) { return it->count <= 0; });
}

void BookTotals::readAll()
{
    // Until the reading is whole: one that failed half way is read again.
    readAllNext_ = true;
    AppDatabase &database = dbInstance();
    stream_ = &database.changeListener();
    const quint64 now = stream_->announcements(QStringLiteral("bill_record"));
    outsideIndexed_ = driftIndexed_ = false;
    bookTotalsAdapter().queryNumbers(
        QStringLiteral("SELECT name = ? FROM sqlite_master WHERE type = 'index' AND name IN (?, ?)"),
        {SqlValue(QLatin1String(BillMonthSums::kOutsideIndex)), SqlValue(QLatin1String(BillMonthSums::kOutsideIndex)),
         SqlValue(QLatin1String(kDriftIndex))},
        [this](const SqlNumericRow &values) { (values.integer(0) != 0 ? outsideIndexed_ : driftIndexed_) = true; });
    stamps_.clear();
    readStamps(stamps_);
    readMonths(std::nullopt);
    readApartByBook();
    readDrift(std::nullopt);
    readLeftOut();
    addUp();
    named_ = included_ = now;
    namedRids_.clear();
    readAllNext_ = false;
    lastReadAll_ = true;
}

void BookTotals::noteBillEvent(const EventBill &event)
{
    // A write that began after the end of the chain left announcements
    // between that no event accounts for: the chain stops there.
    if (event.isBroad() || event.rids.isEmpty() || event.writesTo == 0 || event.writesFrom > named_
        || !followsCurrentStream()) {
        readAllNext_ = true;
        return;
    }
    named_ = std::max(named_, event.writesTo);
    for (const qint64 rid : event.rids)
        namedRids_.insert(rid);
}

bool BookTotals::followsCurrentStream() const
{
    // A stream that went is none: the next database's may take its place.
    return stream_ && !stream_->isClosed() && DB::instance().isOpen() && stream_ == &dbInstance().changeListener();
}

std::shared_ptr<BookTotals> BookTotals::shared(const QList<qint64> &bids)
{
    static std::shared_ptr<BookTotals> kept;
    static AppEventBus::SubscriptionId following = 0;
    if (!kept || kept->bids() != bids)
        kept = std::make_shared<BookTotals>(bids);
    if (following == 0) {
        following = AppEventBus::instance().listen<EventBill>(nullptr, [](const EventBill &event) {
            if (kept)
                kept->noteBillEvent(event);
        });
    }
    return kept;
}

bool BookTotals::refresh()
{
    AppDatabase &database = dbInstance();
    const quint64 now = database.changeListener().announcements(QStringLiteral("bill_record"));
    if (readAllNext_ || !followsCurrentStream() || named_ < now) {
        readAll();
        return true;
    }
    lastReadAll_ = false;
    if (now == included_ && namedRids_.isEmpty())
        return false;
    // The months whose sums moved, and of the bills read one by one and those
    // the sums weigh otherwise the ones the events named.
    readAllNext_ = true;
    QHash<qint64, qint64> stamps;
    readStamps(stamps);
    QList<qint64> moved;
    for (auto it = stamps.cbegin(); it != stamps.cend(); ++it) {
        if (stamps_.value(it.key(), -1) != it.value())
            moved.append(it.key());
    }
    for (auto it = stamps_.cbegin(); it != stamps_.cend(); ++it) {
        if (!stamps.contains(it.key()))
            moved.append(it.key());
    }
    stamps_ = std::move(stamps);
    if (!moved.isEmpty())
        readMonths(moved);
    const QList<qint64> named(namedRids_.cbegin(), namedRids_.cend());
    if (apartByBill_)
        readApart(named);
    else
        readApart(std::nullopt);
    readDrift(named);
    namedRids_.clear();
    readLeftOut();
    addUp();
    included_ = now;
    readAllNext_ = false;
    return true;
}
