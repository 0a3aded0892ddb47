#pragma once

#include "common/app_settings.h"
#include "support/reference_aes_crypt.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

// Reads a backup file with readers of its own: the reference AES Crypt
// reader, `unzip -p` and the sqlite3 shell. Gives the output of `query` on
// the database inside, none when any layer does not open.
inline std::optional<QByteArray> queryInsideBackup(const QByteArray &file, const QString &query)
{
    QTemporaryDir folder;
    const std::optional<QByteArray> archive
        = reference_aes::referenceDecrypt(file, AppSettings::instance().backupFilePassword());
    if (!archive || !folder.isValid())
        return std::nullopt;
    const QString zip = folder.filePath(QStringLiteral("inner.zip"));
    QFile zipFile(zip);
    if (!zipFile.open(QIODevice::WriteOnly))
        return std::nullopt;
    zipFile.write(*archive);
    zipFile.close();
    QProcess unzip;
    unzip.setStandardOutputFile(folder.filePath(QStringLiteral("inner.db")));
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return std::nullopt;
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {folder.filePath(QStringLiteral("inner.db")), query});
    if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0)
        return std::nullopt;
    return sqlite.readAllStandardOutput().trimmed();
}
