#pragma once

#include "core/db/beans/bill_book_bean.h"

#include <QList>
#include <QString>

// How a book's category list (`types`: tids joined by ",", both kinds mixed,
// in display order) is rewritten by the book category page. Reads go
// through the book's own readers, so entries naming no cached type or a
// disabled one are dropped by every rewrite.
namespace BookTypeSubset {

// The book the page shows for `bid`: book 1 for the all-books entry (0) and
// for a shared book.
BillBookBean resolveBook(qint64 bid);

// After the top-level entries of `kind` were reordered to `topOrder`: the
// listed types of the other kind first, then each top entry followed by its
// listed sub types.
QString reorderTop(const BillBookBean &book, qint64 kind, const QList<qint64> &topOrder);
// After the sub types of `parent` were reordered to `subOrder`: those ids
// leave the list and come back, in the new order, just before the parent's
// first entry; every other entry stays where it was.
QString reorderSub(const BillBookBean &book, qint64 parent, const QList<qint64> &subOrder);
// The list after the library sheet answered `chosen` (ids joined by ",")
// for `kind`: the kind's current ids still chosen keep their order, the new
// ones follow in the answer's order; the other kind's part stays as it was.
QString mergeChoice(const BillBookBean &book, qint64 kind, const QString &chosen);

} // namespace BookTypeSubset
