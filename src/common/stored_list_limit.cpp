/*
 * Reports a shortened list the first time its name is seen and stays silent afterwards, even if
 * the counts differ.
 */
#include "common/stored_list_limit.h"

#include "common/file_logger.h"

#include <QMutex>
#include <QSet>

namespace StoredListLimit {

void noteIgnored(const QString &what, qsizetype kept, qsizetype total)
{
    static QMutex mutex;
    static QSet<QString> logged;
    {
        // Check and insert share one lock, so two threads cannot both report a name.
        const QMutexLocker lock(&mutex);
        if (logged.contains(what))
            return;
        logged.insert(what);
    }
    logInfo(QStringLiteral("%1: %2 entries stored, the first %3 read, the rest ignored").arg(what).arg(total).arg(kept),
            QStringLiteral("LIMIT"));
}

} // namespace StoredListLimit
