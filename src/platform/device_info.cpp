/*
 * Collects a description of this computer from QSysInfo and two local files. deviceInformation()
 * reads everything afresh on each call and keeps no state. A file that cannot be read yields an
 * empty string, which then becomes a fallback or an absent value rather than an error.
 */
#include "platform/device_info.h"

#include <QFile>
#include <QSysInfo>

namespace {

QString readFirstLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// The PRETTY_HOSTNAME of machine-info(5), unquoted.
QString prettyHostName()
{
    QFile file(QStringLiteral("/etc/machine-info"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray key = "PRETTY_HOSTNAME=";
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.startsWith(key))
            continue;
        QString value = QString::fromUtf8(line.mid(key.size())).trimmed();
        // Strips one matching pair of quotes. "Office PC" with its quotes has 11 characters, and
        // mid(1, 9) leaves the 9 inside. The size check keeps a lone quote character from counting
        // as both ends of a pair.
        if (value.size() >= 2 && (value.startsWith(u'"') || value.startsWith(u'\'')) && value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        // The first matching line decides, even when its value is empty.
        return value.trimmed();
    }
    return {};
}

std::optional<QString> nonEmpty(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

DeviceInformation QtDeviceInfo::deviceInformation() const
{
    DeviceInformation info;
    info.hostName = QSysInfo::machineHostName();
    const QString pretty = prettyHostName();
    info.computerName = pretty.isEmpty() ? info.hostName : pretty;
    // Virtual machines and some boards leave the product name as filler text.
    const QString product = readFirstLine(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    // On a match modelName stays unset, as it does for an empty or unreadable product name.
    if (product.compare(QStringLiteral("To Be Filled By O.E.M."), Qt::CaseInsensitive) != 0)
        info.modelName = nonEmpty(product);
    info.osName = QSysInfo::prettyProductName();
    info.osId = QSysInfo::productType();
    info.osVersion = QSysInfo::productVersion();
    info.kernelVersion = QSysInfo::kernelVersion();
    info.cpuArchitecture = QSysInfo::currentCpuArchitecture();
    info.machineId = nonEmpty(QString::fromLatin1(QSysInfo::machineUniqueId()));
    return info;
}
