#pragma once

#include "platform/platform_plugin.h"

#include <future>

struct PackageInformation
{
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    // Lower-case hex digest that identifies this build.
    QString buildSignature;
};

// Application package information: name, version, build number and build
// signature.
class PackageInfo : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("package_info"); }

    virtual PackageInformation packageInformation() const = 0;
};

// Linux: the application's name and version as the program set them
// ("1.2.0+45" gives version "1.2.0" and build number "45"), the executable's
// file name as package name, and the SHA-256 of the running executable as
// build signature. The signature is computed on a thread of its own from
// construction on (hashing the executable takes a noticeable part of a
// second, which start-up need not wait for) and kept; the first call that
// needs it waits for it.
class QtPackageInfo : public PackageInfo
{
public:
    QtPackageInfo();

    PackageInformation packageInformation() const override;

    // The lower-case hex SHA-256 of the file; empty when it cannot be read.
    static QString fileSignature(const QString &path);

private:
    std::shared_future<QString> buildSignature_;
};
