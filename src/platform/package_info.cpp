/*
 * Describes the running program from QCoreApplication's settings and hashes its executable in the
 * background. The application object must exist, with its name and version set, before the
 * information is read.
 */
#include "platform/package_info.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

QString QtPackageInfo::fileSignature(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// The path is fetched on the constructing thread; only the hashing runs on the new one.
QtPackageInfo::QtPackageInfo()
    : buildSignature_(
        std::async(std::launch::async, &QtPackageInfo::fileSignature, QCoreApplication::applicationFilePath()).share())
{
}

PackageInformation QtPackageInfo::packageInformation() const
{
    PackageInformation info;
    info.appName = QCoreApplication::applicationName();
    const QString executable = QCoreApplication::applicationFilePath();
    info.packageName = QFileInfo(executable).fileName();
    const QString fullVersion = QCoreApplication::applicationVersion();
    // Splits at the first plus: "2.0+7+x" gives "2.0" and "7+x".
    const qsizetype plus = fullVersion.indexOf(u'+');
    info.version = plus < 0 ? fullVersion : fullVersion.left(plus);
    info.buildNumber = plus < 0 ? QString() : fullVersion.mid(plus + 1);
    info.buildSignature = buildSignature_.get();
    return info;
}
