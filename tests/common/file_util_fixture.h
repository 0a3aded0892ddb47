#pragma once

// Small file helpers shared by the tests of the file utilities.

#include "platform/standard_directories.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

// Writes `bytes` to `path` (creating its folder) and returns the path.
inline QString writeTestFile(const QString &path, const QByteArray &bytes = "content")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// The same below the private temporary folder.
inline QString writeTemporaryFile(const QString &name, const QByteArray &bytes)
{
    return writeTestFile(QDir(directories().temporaryPath()).filePath(name), bytes);
}

inline QByteArray readTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
