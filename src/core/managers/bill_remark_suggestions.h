#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"

#include <QList>
#include <QString>

#include <optional>

// One remark the user wrote before, with the type it was booked under.
struct RemarkHistoryEntry
{
    QString remark;
    std::optional<qint64> tid;

    bool operator==(const RemarkHistoryEntry &) const = default;
};

namespace BillRemarkSuggestions {

inline constexpr int kHistoryLimit = 10;

// A LIKE pattern that finds `text` anywhere, with "%", "_" and the escape
// character itself taken literally (pair it with ESCAPE '\').
QString containsPattern(const QString &text);

// The distinct remark-and-type pairs of bills in every book whose remark
// contains `text`, newest first.
QList<RemarkHistoryEntry> findHistory(const QString &text, int limit = kHistoryLimit);

// The types of kind `income` whose name contains `text` (case-sensitive),
// in the order of `types`: in a shared book only that book's types, in a
// local book only the local types still in use. Transfers and other kinds
// get none.
QList<BillTypeBean> matchTypes(const QList<BillTypeBean> &types, const QString &text, qint64 income,
                               const BillBookBean &book);

} // namespace BillRemarkSuggestions
