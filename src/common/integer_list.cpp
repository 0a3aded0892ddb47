/*
 * Parses comma-separated text with Qt's toLongLong.
 */
#include "common/integer_list.h"

// `hadOthers` is never cleared here, so callers initialise it; empty text sets it.
QList<qint64> integersOf(const QString &text, bool *hadOthers)
{
    QList<qint64> ids;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        if (ok)
            ids.append(id);
        else if (hadOthers)
            *hadOthers = true;
    }
    return ids;
}
