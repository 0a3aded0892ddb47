/*
 * Maps `bill_book` rows to BillBookBean and back, and reads them as a sorted list or singly by
 * `bid`. Each of the two SELECT texts serves both a one-time read and a watched stream, so the two
 * forms agree on rows and order. Writes pass through the entity adapter, which takes its columns
 * from toRow.
 */
#include "core/db/daos/bill_book_dao.h"

#include "core/db/type_converters.h"

namespace {
// No filter on `del`: callers get rows whatever that column holds. SQLite sorts NULL before any
// number, so books without a `sort` come first.
const QString kBillBookAll = QStringLiteral("SELECT * FROM bill_book ORDER BY sort ASC");
const QString kByBid = QStringLiteral("SELECT * FROM bill_book WHERE bid = ?1");
const QString kBillBookTable = QStringLiteral("bill_book");
} // namespace

BillBookDao::BillBookDao(SqlConnection &connection, ChangeStream *changeListener)
    : DaoBase(connection, changeListener)
    , adapter_(entityAdapter<BillBookBean>(kBillBookTable, {QStringLiteral("bid")}, &BillBookDao::toRow))
{
}

// Two columns types need a converter: the colour and the two times. `syncTime`, despite its name,
// is kept as the stored integer, so code comparing it with `modifyTime` must not treat them as the
// same type.
BillBookBean BillBookDao::fromRow(const SqlRow &row)
{
    const DateTimeConverter &times = DateTimeConverter::instance();
    BillBookBean book;
    book.bid = row.optInteger(QStringLiteral("bid"));
    book.name = row.text(QStringLiteral("name"));
    book.assetIcon = row.optText(QStringLiteral("assetIcon"));
    book.customIcon = row.optText(QStringLiteral("customIcon"));
    book.foreColor = ColorConverter::instance().decode(row.optInteger(QStringLiteral("foreColor")));
    book.budget = row.optReal(QStringLiteral("budget"));
    book.monthBudget = row.optReal(QStringLiteral("monthBudget"));
    book.types = row.optText(QStringLiteral("types"));
    book.sort = row.optInteger(QStringLiteral("sort"));
    book.del = row.optInteger(QStringLiteral("del"));
    book.createTime = times.decode(row.optInteger(QStringLiteral("createTime")));
    book.bookType = row.optInteger(QStringLiteral("bookType"));
    book.sBid = row.optText(QStringLiteral("sBid"));
    book.ownerUser = row.optInteger(QStringLiteral("ownerUser"));
    book.modifiedBy = row.optInteger(QStringLiteral("modifiedBy"));
    book.sMids = row.optText(QStringLiteral("sMids"));
    book.modifyTime = times.decode(row.optInteger(QStringLiteral("modifyTime")));
    book.syncTime = row.optInteger(QStringLiteral("syncTime"));
    book.extend1 = row.optText(QStringLiteral("extend1"));
    book.extend2 = row.optText(QStringLiteral("extend2"));
    return book;
}

// The reverse of fromRow, column for column; a field converted there has to be converted here too,
// or a book would change by being read and written back.
SqlRecord BillBookDao::toRow(const BillBookBean &book)
{
    const DateTimeConverter &times = DateTimeConverter::instance();
    return {
        {QStringLiteral("bid"), book.bid},
        {QStringLiteral("name"), book.name},
        {QStringLiteral("assetIcon"), book.assetIcon},
        {QStringLiteral("customIcon"), book.customIcon},
        {QStringLiteral("foreColor"), ColorConverter::instance().encode(book.foreColor)},
        {QStringLiteral("budget"), book.budget},
        {QStringLiteral("monthBudget"), book.monthBudget},
        {QStringLiteral("types"), book.types},
        {QStringLiteral("sort"), book.sort},
        {QStringLiteral("del"), book.del},
        {QStringLiteral("createTime"), times.encode(book.createTime)},
        {QStringLiteral("bookType"), book.bookType},
        {QStringLiteral("sBid"), book.sBid},
        {QStringLiteral("ownerUser"), book.ownerUser},
        {QStringLiteral("modifiedBy"), book.modifiedBy},
        {QStringLiteral("sMids"), book.sMids},
        {QStringLiteral("modifyTime"), times.encode(book.modifyTime)},
        {QStringLiteral("syncTime"), book.syncTime},
        {QStringLiteral("extend1"), book.extend1},
        {QStringLiteral("extend2"), book.extend2},
    };
}

QList<BillBookBean> BillBookDao::books() const
{
    return queryAdapter().queryList(kBillBookAll, {}, &BillBookDao::fromRow);
}

std::unique_ptr<WatchedQuery<QList<BillBookBean>>> BillBookDao::booksStream() const
{
    return queryAdapter().queryListStream(kBillBookAll, {}, kBillBookTable, &BillBookDao::fromRow);
}

// None when no row has this `bid`.
std::optional<BillBookBean> BillBookDao::bookWithBid(qint64 bid) const
{
    return queryAdapter().query(kByBid, {bid}, &BillBookDao::fromRow);
}

// Uses the statement of bookWithBid, but takes the table name as well, which tells the stream what
// to watch.
std::unique_ptr<WatchedQuery<std::optional<BillBookBean>>> BillBookDao::bookStream(qint64 bid) const
{
    return queryAdapter().queryStream(kByBid, {bid}, kBillBookTable, &BillBookDao::fromRow);
}

qint64 BillBookDao::insertFn(const BillBookBean &book) const
{
    return adapter_.insert(book);
}

// Expects a complete book: toRow passes on empty fields too, so load the book, change it and hand
// it back rather than fill in a few fields.
qint64 BillBookDao::updateFn(const BillBookBean &book) const
{
    return adapter_.update(book);
}

// Returns the adapter's result for the list as a whole, not one per book.
qint64 BillBookDao::updatesFn(const QList<BillBookBean> &books) const
{
    return adapter_.updateList(books);
}
