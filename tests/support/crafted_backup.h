#pragma once

#include "common/app_settings.h"
#include "support/reference_aes_crypt.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <optional>

// Backup files changed the way an outsider changes them: a backup the
// program made is taken apart with readers of its own (the reference AES
// Crypt reader and unzip), the database inside is changed through the
// sqlite3 shell, and the file is packed again with zip and the reference
// AES Crypt writer.
namespace crafted_backup {

inline bool runTool(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The database inside `backup` (a ".zip.velnor" file) written to `database`.
inline bool unpack(const QString &backup, const QString &database)
{
    const std::optional<QByteArray> file = readAll(backup);
    if (!file)
        return false;
    const std::optional<QByteArray> archive
        = reference_aes::referenceDecrypt(*file, AppSettings::instance().backupFilePassword());
    const QString zip = database + QStringLiteral(".zip");
    if (!archive || !writeAll(zip, *archive))
        return false;
    QProcess unzip;
    unzip.setStandardOutputFile(database);
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip});
    const bool unzipped = unzip.waitForFinished(120000) && unzip.exitCode() == 0;
    QFile::remove(zip);
    return unzipped;
}

// `database` packed as a backup at `backup` (a ".zip.velnor" name).
inline bool pack(const QString &database, const QString &backup)
{
    const QString zip = backup + QStringLiteral(".tmp.zip");
    QFile::remove(zip);
    if (!runTool(QStringLiteral("zip"), {QStringLiteral("-j"), QStringLiteral("-q"), zip, database}))
        return false;
    const std::optional<QByteArray> archive = readAll(zip);
    QFile::remove(zip);
    const reference_aes::BlockCipher aes;
    if (!archive || !aes.isLoaded())
        return false;
    return writeAll(backup,
                    reference_aes::referenceEncrypt(aes, *archive, AppSettings::instance().backupFilePassword()));
}

// `backup` with `sql` run on the database inside, as "<name>.zip.velnor" in
// `folder`; empty when a step failed.
inline QString craft(const QString &backup, const QString &sql, const QString &folder, const QString &name)
{
    const QString database = QDir(folder).filePath(name + QStringLiteral(".db"));
    QFile::remove(database);
    if (!unpack(backup, database) || !runTool(QStringLiteral("sqlite3"), {database, sql}))
        return {};
    const QString crafted = QDir(folder).filePath(name + QStringLiteral(".zip.velnor"));
    const bool packed = pack(database, crafted);
    QFile::remove(database);
    return packed ? crafted : QString();
}

} // namespace crafted_backup
