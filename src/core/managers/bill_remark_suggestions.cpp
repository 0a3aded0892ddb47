/*
 * Finds suggestions for a remark being typed, from two sources: remarks of earlier bills through a
 * database search, and bill types whose name contains the text, filtered in memory from a given
 * list.
 */
#include "core/managers/bill_remark_suggestions.h"

#include "core/db/db.h"
#include "core/db/sql_connection.h"

namespace BillRemarkSuggestions {

QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped.append(u'%');
    // Without the backslashes, % and _ in the typed text would act as LIKE wildcards: "5%" becomes
    // "%5\%%". The escape character must stay the one findHistory names in its ESCAPE clause.
    // Empty text gives "%%", which matches any remark that is not null.
    for (const QChar character : text) {
        if (character == u'\\' || character == u'%' || character == u'_')
            escaped.append(u'\\');
        escaped.append(character);
    }
    escaped.append(u'%');
    return escaped;
}

QList<RemarkHistoryEntry> findHistory(const QString &text, int limit)
{
    // Grouping keeps each pair once and orders it by its newest bill.
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(
        QStringLiteral("SELECT remark, tid FROM bill_record WHERE remark LIKE ?1 ESCAPE '\\' "
                       "GROUP BY remark, tid ORDER BY MAX(billTime) DESC LIMIT ?2"),
        {containsPattern(text), qint64(limit)});
    QList<RemarkHistoryEntry> entries;
    entries.reserve(rows.size());
    for (const SqlRow &row : rows)
        entries.append({row.text(QStringLiteral("remark")), row.optInteger(QStringLiteral("tid"))});
    return entries;
}

QList<BillTypeBean> matchTypes(const QList<BillTypeBean> &types, const QString &text, qint64 income,
                               const BillBookBean &book)
{
    QList<BillTypeBean> matched;
    if ((income != 1 && income != 2) || text.isEmpty())
        return matched;
    const bool sharedBook = book.isShare();
    for (const BillTypeBean &type : types) {
        // This match is case-sensitive, unlike SQLite's LIKE, which by default ignores case for
        // ASCII letters.
        if (type.income != income || !type.name || !type.name->contains(text, Qt::CaseSensitive))
            continue;
        // A shared book takes only types carrying its own sBid; any other book takes types that
        // are neither deleted nor shared.
        const bool belongs = sharedBook ? type.sBid == book.sBid : !type.del.value_or(0) && !type.isShare();
        if (belongs)
            matched.append(type);
    }
    return matched;
}

} // namespace BillRemarkSuggestions
