#pragma once

#include "common/errors.h"

#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The readers under test refuse bad input with the project's own exception
// types; anything else that escapes (a library's exception, a crash, a
// sanitizer report) is a finding.
template<typename Read> void refusedOrRead(Read read)
{
    try {
        read();
    } catch (const TypeError &) {
    } catch (const FormatError &) {
    } catch (const ArgumentError &) {
    }
}

inline std::string_view textOf(const std::uint8_t *data, std::size_t size)
{
    return std::string_view(reinterpret_cast<const char *>(data), size);
}

inline QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Qt's warnings about bad input ("QBuffer::seek: Invalid pos") are expected
// here and would only slow the runs down.
inline const bool kQuietQt = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return true;
}();

// A private home for the targets that run the program's own layers: the
// XDG folders below a temporary folder on a memory file system where there
// is one, an application object and the platform's directories.
class FuzzHome
{
public:
    FuzzHome()
        : home_(QDir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                    .filePath(QStringLiteral("pimo-fuzz-XXXXXX")))
    {
        qputenv("HOME", home_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home_.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home_.path() + QStringLiteral("/cache")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/config")).toLocal8Bit());
        application_ = std::make_unique<QCoreApplication>(argc_, argv_);
        PlatformRegistry::instance().registerPlugin(std::make_shared<XdgStandardDirectories>());
    }

    bool isValid() const { return home_.isValid(); }
    QString filePath(const QString &name) const { return QDir(home_.path()).filePath(name); }

private:
    QTemporaryDir home_;
    int argc_ = 1;
    char name_[5] = "fuzz";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};
