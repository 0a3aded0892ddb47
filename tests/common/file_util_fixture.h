#pragma once

// Small file and picture helpers shared by the tests of the file and image
// utilities.

#include "platform/standard_directories.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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

// The picture as a file of `format` would hold it.
inline QByteArray encodedImage(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}
