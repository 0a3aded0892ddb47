/*
 * Works out the new comma-joined id text for a book after a drag or a library choice; the book
 * itself is only read and the text is returned to the caller. reorderTop and mergeChoice rebuild
 * the list from the book's reader methods, while reorderSub edits the stored text, so entries
 * outside the moved ids stay in it.
 */
#include "features/functions/bill/book_type_subset.h"

#include "core/db/beans/book_type_records.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"

#include <QStringList>

namespace BookTypeSubset {

namespace {

QString joinedIds(const QList<qint64> &ids)
{
    QStringList parts;
    for (const qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

QList<qint64> idsOf(const QList<BillTypeBean> &types)
{
    QList<qint64> ids;
    for (const BillTypeBean &type : types) {
        if (type.tid)
            ids.append(*type.tid);
    }
    return ids;
}

} // namespace

BillBookBean resolveBook(qint64 bid)
{
    const BillBookBean book = BookManager::instance().bookOf(bid);
    if (bid == 0 || book.isShare())
        return BookManager::instance().bookOf(1);
    return book;
}

QString reorderTop(const BillBookBean &book, qint64 kind, const QList<qint64> &topOrder)
{
    QList<qint64> ids;
    // A type of `kind` comes back only through `topOrder`, as a top or as a son of one, so a top
    // missing there drops out with its sub types.
    for (const BillTypeBean &type : book.allTypes()) {
        if (type.income != kind && type.tid)
            ids.append(*type.tid);
    }
    for (const qint64 top : topOrder) {
        ids.append(top);
        ids.append(idsOf(BookRecords::sonTypes(book, kind, top)));
    }
    return joinedIds(ids);
}

QString reorderSub(const BillBookBean &book, qint64 parent, const QList<qint64> &subOrder)
{
    QStringList entries = book.types.value_or(QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList moved;
    for (const qint64 id : subOrder)
        moved.append(QString::number(id));
    // The ids leave before the parent is looked up, so the index fits the shortened list. With
    // "7,1,11,12,2", parent 1 and order 12, 11, "7,1,2" remains, the parent is at 1 and the result
    // is "7,12,11,1,2".
    entries.removeIf([&](const QString &entry) { return moved.contains(entry.trimmed()); });
    qsizetype at = entries.indexOf(QString::number(parent));
    // For an unlisted parent the sub types go to the end.
    if (at < 0)
        at = entries.size();
    for (qsizetype index = 0; index < moved.size(); ++index)
        entries.insert(at + index, moved.at(index));
    return entries.join(QLatin1Char(','));
}

QString mergeChoice(const BillBookBean &book, qint64 kind, const QString &chosen)
{
    const QList<qint64> current = idsOf(kind == 1 ? book.incomeTypes() : book.payoutTypes());
    const QList<qint64> other = idsOf(kind == 1 ? book.payoutTypes() : book.incomeTypes());
    QList<qint64> picked;
    for (const QString &part : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok && !picked.contains(id))
            picked.append(id);
    }
    QList<qint64> result;
    // Current ids 3, 4, 5 and the answer "5,9,3" give 3, 5 here; the next loop adds 9.
    for (const qint64 id : current) {
        if (picked.contains(id))
            result.append(id);
    }
    for (const qint64 id : std::as_const(picked)) {
        if (!result.contains(id))
            result.append(id);
    }
    const qint64 otherKind = kind == 1 ? 2 : 1;
    // The other kind's part is appended whole below, so its ids in the answer would appear twice.
    // Ids without a cached type stay.
    result.removeIf([&](qint64 id) {
        const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(id);
        return type && type->income == otherKind;
    });
    result.append(other);
    return joinedIds(result);
}

} // namespace BookTypeSubset
