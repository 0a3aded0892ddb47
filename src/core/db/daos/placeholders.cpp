#include "core/db/daos/placeholders.h"

#include <QStringList>

QString numberedPlaceholders(qsizetype count)
{
    QStringList placeholders;
    for (qsizetype position = 1; position <= count; ++position)
        placeholders.append(QStringLiteral("?%1").arg(position));
    return placeholders.join(QLatin1Char(','));
}
