/*
 * Builds the SQL text and bound values for statements that take a list of ids.
 */
#include "core/db/daos/placeholders.h"
#include "core/db/beans/json_kinds.h"

#include <QStringList>

QString numberedPlaceholders(qsizetype count)
{
    QStringList placeholders;
    // Starts at 1, as SQLite numbers parameters from 1; a count of 0 gives an empty text.
    for (qsizetype position = 1; position <= count; ++position)
        placeholders.append(QStringLiteral("?%1").arg(position));
    return placeholders.join(QLatin1Char(','));
}

SqlArgs integerArgs(const QList<qint64> &values)
{
    SqlArgs args;
    args.reserve(values.size());
    for (const qint64 value : values)
        args.append(value);
    return args;
}

QString idListJson(const QList<qint64> &ids)
{
    return u'[' + JsonKinds::idListText(ids) + u']';
}
