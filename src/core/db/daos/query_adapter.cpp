/*
 * Runs SQL text for the DAOs and announces the written table after a write that took effect. It
 * learns the kind of statement and the table from the first words of the text, without parsing the
 * rest. The list forms refuse anything but a SELECT before it reaches the connection, and execute
 * announces only after the statement has returned.
 */
#include "core/db/daos/query_adapter.h"

#include "common/errors.h"
#include "core/db/change_stream.h"
#include "core/db/sql_connection.h"

QueryAdapter::QueryAdapter(SqlConnection &connection, ChangeStream *changeListener)
    : connection_(connection)
    , changeListener_(changeListener)
{
}

namespace {

// The statement's first `count` words, split at white space and "(": only
// the start of the text is read, however long the statement is.
QStringList leadingWords(const QString &sql, int count)
{
    QStringList words;
    QString word;
    for (const QChar c : sql) {
        // Ending a word at "(" makes "INSERT INTO loan(lid)" give the table as "loan" rather than
        // "loan(lid)".
        if (c.isSpace() || c == u'(') {
            if (!word.isEmpty()) {
                words.append(word);
                word.clear();
                if (words.size() == count)
                    return words;
            }
            continue;
        }
        word.append(c);
    }
    // Keeps a last word with no separator after it, such as the table in "DELETE FROM loan".
    if (!word.isEmpty() && words.size() < count)
        words.append(word);
    return words;
}

// Cuts the schema first, so that the quotes left over stand at the ends: main."loan" becomes
// "loan" in quotes, then loan without them.
QString bareName(QString name)
{
    const int dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name = name.mid(dot + 1);
    static const QString quotes = QStringLiteral("`\"[]'");
    while (!name.isEmpty() && quotes.contains(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && quotes.contains(name.back()))
        name.chop(1);
    return name;
}

} // namespace

// Looks at the first word alone, in any letter case. A query that starts with WITH therefore does
// not count as a SELECT.
bool QueryAdapter::isSelect(const QString &sql)
{
    const QStringList words = leadingWords(sql, 1);
    return !words.isEmpty() && words.first().compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
}

QString QueryAdapter::modifiedTable(const QString &sql)
{
    // Six words are enough: the longest form handled, "INSERT OR REPLACE INTO loan", has its table
    // in fifth place.
    const QStringList words = leadingWords(sql, 6);
    int next = 0;
    // Past the end it gives an empty text, so a cut-off statement fails the comparisons below
    // instead of reading outside the list.
    const auto take = [&]() -> QString { return next < words.size() ? words.at(next++).toUpper() : QString(); };
    const QString verb = take();
    // Steps over two words, the OR and its action, as in "UPDATE OR IGNORE loan".
    const auto skipConflictClause = [&] {
        if (next < words.size() && words.at(next).toUpper() == QLatin1String("OR"))
            next += 2;
    };
    if (verb == QLatin1String("UPDATE")) {
        skipConflictClause();
    } else if (verb == QLatin1String("INSERT") || verb == QLatin1String("REPLACE")) {
        skipConflictClause();
        if (take() != QLatin1String("INTO"))
            return QString();
    } else if (verb == QLatin1String("DELETE")) {
        if (take() != QLatin1String("FROM"))
            return QString();
    } else {
        return QString();
    }
    // Read from the list and not through take(), which would upper-case the name; it is announced
    // in the letter case the statement uses.
    return next < words.size() ? bareName(words.at(next)) : QString();
}

std::optional<SqlRow> QueryAdapter::queryRow(const QString &sql, const SqlArgs &args) const
{
    QList<SqlRow> rows = connection_.rawQuery(sql, args);
    if (rows.isEmpty())
        return std::nullopt;
    // Queries on a column that is not unique need a LIMIT 1, as in SavingBankDao::namesImage.
    if (rows.size() > 1)
        throw StateError(QStringLiteral("Query returned more than one row for '") + sql + u'\'');
    return std::move(rows.first());
}

QList<SqlRow> QueryAdapter::queryRows(const QString &sql, const SqlArgs &args) const
{
    if (!isSelect(sql))
        throw StateError(QStringLiteral("Only a SELECT statement can give a list of rows: '") + sql + u'\'');
    return connection_.rawQuery(sql, args);
}

void QueryAdapter::queryEach(const QString &sql, const SqlArgs &args,
                             const std::function<void(const SqlRow &)> &visit) const
{
    if (!isSelect(sql))
        throw StateError(QStringLiteral("Only a SELECT statement can give a list of rows: '") + sql + u'\'');
    connection_.rawQueryEach(sql, args, visit);
}

void QueryAdapter::queryNumbers(const QString &sql, const SqlArgs &args,
                                const std::function<void(const SqlNumericRow &)> &visit) const
{
    if (!isSelect(sql))
        throw StateError(QStringLiteral("Only a SELECT statement can give a list of rows: '") + sql + u'\'');
    connection_.rawQueryNumbers(sql, args, visit);
}

qint64 QueryAdapter::execute(const QString &sql, const SqlArgs &args) const
{
    const QString table = modifiedTable(sql);
    const QString verb = leadingWords(sql, 1).value(0).toUpper();
    const bool isInsert = verb == QLatin1String("INSERT") || verb == QLatin1String("REPLACE");
    const qint64 result = isInsert ? connection_.rawInsert(sql, args) : connection_.execute(sql, args);
    // An UPDATE that matches no row gives 0 and announces nothing, which spares the watchers a
    // needless read. Without a listener the write still happens, unannounced.
    if (result > 0 && changeListener_ && !table.isEmpty())
        changeListener_->announce(table);
    return result;
}
