/*
 * Turns the target of the /etc/localtime link into a TZ value and leaves the environment alone
 * when no zone name can be read from it.
 */
#include "platform/process_time_zone.h"

#include <QFileInfo>
#include <QString>

#include <ctime>

void pinProcessTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    const QFileInfo link(QStringLiteral("/etc/localtime"));
    if (!link.isSymLink())
        return;
    const QString target = link.symLinkTarget();
    const qsizetype at = target.indexOf(QStringLiteral("/zoneinfo/"));
    if (at < 0)
        return;
    // sizeof counts the closing null, hence the -1: "/usr/share/zoneinfo/Europe/Berlin" gives
    // "Europe/Berlin".
    const QString zone = target.mid(at + int(sizeof("/zoneinfo/")) - 1);
    if (zone.isEmpty() || zone.contains(QStringLiteral("..")))
        return;
    qputenv("TZ", zone.toLocal8Bit());
    tzset();
}
