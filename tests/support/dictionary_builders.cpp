/*
 * Builds type, book and cash records from a few ids, leaving the other fields as the beans set
 * them up, and reduces lists of types or books to id lists that a test can compare in one step.
 */
#include "support/dictionary_builders.h"

namespace DictionaryBuilders {

BillTypeBean makeType(qint64 tid, qint64 income, std::optional<qint64> count, std::optional<qint64> fatherTid)
{
    BillTypeBean type;
    type.tid = tid;
    type.income = income;
    type.count = count;
    type.fatherTid = fatherTid;
    // The name follows from the id, so tid 7 is always called "t7".
    type.name = QStringLiteral("t%1").arg(tid);
    return type;
}

BillBookBean makeBook(std::optional<qint64> bid, std::optional<QString> sBid, std::optional<qint64> sort)
{
    BillBookBean book;
    book.bid = bid;
    // Without an id the name is "b-1", matching the -1 that bidsOf gives for such a book.
    book.name = QStringLiteral("b%1").arg(bid.value_or(-1));
    book.sBid = sBid;
    book.sort = sort;
    return book;
}

CashBean makeCash(qint64 cid, std::optional<qint64> bid)
{
    CashBean cash;
    cash.cid = cid;
    cash.bid = bid;
    return cash;
}

QList<qint64> tidsOf(const QList<BillTypeBean> &types)
{
    QList<qint64> ids;
    for (const BillTypeBean &type : types)
        ids.append(type.tid.value_or(-1));
    return ids;
}

QList<qint64> bidsOf(const QList<BillBookBean> &books)
{
    QList<qint64> ids;
    for (const BillBookBean &book : books)
        ids.append(book.bid.value_or(-1));
    return ids;
}

} // namespace DictionaryBuilders
