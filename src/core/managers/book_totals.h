#pragma once

#include "core/managers/bill_controller.h"
#include "core/managers/bill_where_sql.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <QPointer>

#include <memory>
#include <optional>

struct EventBill;
class ChangeStream;

// One book's figures as its card shows them: the bills counted, the income
// and the expense over the book's whole history.
struct BookTotal
{
    qint64 count = 0;
    double income = 0;
    double payout = 0;

    bool operator==(const BookTotal &) const = default;
};

// The all-time totals of a list of books as the statement grouped by book
// over every bill gives them (BillController::queryIncomePer with the books
// alone and IncomeKey::book), without that pass over every bill: the bills
// that the month sums (BillMonthSums) weigh as that statement does come from
// the sums, and the rest one by one: those the sums leave out (combined
// payments, refunded bills, odd times) through their index, those without a
// time, and the few the sums weigh otherwise (kept out of the statistics,
// a refund amount on a bill that names no refund, an income below zero).
//
// The totals are kept between readings. A later reading takes again only the
// months whose sums moved and, of the bills read one by one and the few
// weighed otherwise, only the bills the bill events named (the first later
// reading takes the bills read one by one whole, bill by bill). A write that no event
// named (a broad change, a writer that does not say which bills) makes the
// next reading read everything.
class BookTotals
{
public:
    // No books: every book, as the statement without a book condition.
    explicit BookTotals(QList<qint64> bids);
    // The totals of the statement of `query` (BillController::incomeStatement
    // with its books' key), for a query the sums answer (answers), with the
    // bills it leaves out uncounted.
    static std::shared_ptr<BookTotals> ofStatement(const IncomeQuery &query);

    // Whether the sums hold what the statement of `query` asks: its books,
    // its kind and which of the fee, refund and reimbursement bills it
    // leaves out, and no other condition on the bills the sums hold. The
    // list's own leaving out of combined parts counts only bills outside the
    // sums, which are read one by one with the query's own statement.
    static bool answers(const IncomeQuery &query);

    const QList<qint64> &bids() const { return bids_; }
    // Every book's totals from the last reading; a book without bills has none.
    const QHash<qint64, BookTotal> &totals() const { return totals_; }
    BookTotal totalOf(qint64 bid) const { return totals_.value(bid); }
    // Every book's totals added up, as the statement without its books' key.
    BookTotal sum() const;
    // The bills the statement leaves out because their money cannot be
    // counted (BillController::queryLeftOut), by id, from the last reading;
    // kept only for the totals of a query.
    const QList<qint64> &leftOut() const { return leftOut_; }

    // Reads every part again.
    void readAll();
    // Follows the chain of bill writes with an event that says which bills
    // its write touched.
    void noteBillEvent(const EventBill &event);
    // Brings the totals up to the bills as they are now, reading as little
    // as the events since the last reading allow. True when the totals may
    // have moved.
    bool refresh();
    // Whether the last reading took every bill again (for tests and the
    // benchmark's account of its work).
    bool lastReadAll() const { return lastReadAll_; }
    // Moves on with every reading that may have moved the totals: the lists
    // sharing them each repaint once per move.
    quint64 version() const { return version_; }

    // The kept totals of `bids` that the book lists share: a list opened
    // again takes them as they were kept, and the writes since through their
    // events, instead of reading every part again. The last list's totals
    // are kept while the program runs, following the bill events.
    static std::shared_ptr<BookTotals> shared(const QList<qint64> &bids);

    // The same figures from the grouped statement over every bill.
    static QHash<qint64, BookTotal> statementTotals(const QList<qint64> &bids);

    // The statement weighing each bill of `bids` that the sums weigh
    // otherwise (of `rids` alone when given), one row per bill; all of them
    // read through their own index when `indexed` (a file may lack it for
    // the first seconds after the open that makes it).
    static SqlCondition driftStatement(const QList<qint64> &bids, const std::optional<QList<qint64>> &rids,
                                       bool indexed);
    static constexpr const char *kDriftIndex = "index_bill_record_book_drift";
    // The same for the statement of `query`.
    static SqlCondition driftStatementOf(const IncomeQuery &query, const std::optional<QList<qint64>> &rids,
                                         bool indexed);

private:
    BookTotals(QList<qint64> bids, IncomeQuery query, bool tracksLeftOut);

    // What a bill the sums weigh otherwise adds beyond its weight there.
    struct Drift
    {
        qint64 bid = 0;
        double income = 0;
        double payout = 0;
    };

    // The sums of `months` (stored months), of every month without.
    void readMonths(const std::optional<QList<qint64>> &months);
    // The bills read one by one, each book's added up (the first reading).
    void readApartByBook();
    // The same bill by bill, every one of them, or of `rids` alone.
    void readApart(const std::optional<QList<qint64>> &rids);
    void readDrift(const std::optional<QList<qint64>> &rids);
    void readLeftOut();
    void readStamps(QHash<qint64, qint64> &into) const;
    void addUp();
    bool followsCurrentStream() const;

    QList<qint64> bids_;
    // The statement whose totals these are; its parts read the bills apart.
    IncomeQuery query_;
    QHash<qint64, BookTotal> totals_;
    // Per stored month (year × 100 + month), each book's share of the sums.
    QHash<qint64, QHash<qint64, BookTotal>> months_;
    bool tracksLeftOut_ = false;
    QList<qint64> leftOut_;
    // The sums' write counts per stored month when they were read.
    QHash<qint64, qint64> stamps_;
    // The bills read one by one (left out of the sums, or without a time),
    // each with its book, so that a save reads again only the bills it
    // touched and not every bill the sums leave out.
    struct Apart
    {
        qint64 bid = 0;
        BookTotal total;
    };
    QHash<qint64, Apart> apart_;
    // The first reading adds them up by book, which is quicker for a list
    // opened; the first later reading takes them bill by bill (apartByBill_).
    QHash<qint64, BookTotal> apartBooks_;
    bool apartByBill_ = false;
    QHash<qint64, Drift> drift_;
    bool outsideIndexed_ = false;
    bool driftIndexed_ = false;

    // Where the totals stand among the announcements of bill_record
    // (ChangeStream::announcements) of `stream_`: every announcement up to
    // named_ came from a write whose bill event named its bills (read, or
    // waiting in namedRids_); the totals hold the bills as they stood after
    // included_.
    QPointer<ChangeStream> stream_;
    quint64 named_ = 0;
    quint64 included_ = 0;
    QSet<qint64> namedRids_;
    bool readAllNext_ = true;
    bool lastReadAll_ = false;
    quint64 version_ = 0;
};
