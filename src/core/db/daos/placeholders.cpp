#include "core/db/daos/placeholders.h"

#include <QStringList>

QString numberedPlaceholders(qsizetype count)
{
    QStringList placeholders;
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
    QStringList texts;
    texts.reserve(ids.size());
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    return u'[' + texts.join(u',') + u']';
}
