#pragma once

#include <QString>

#include <optional>

class VersionCheck;

// Links to the help and legal documents and the service addresses: the
// server configuration's value when present (even an empty one), else the
// configured site with its fixed path.
class DocumentLinks
{
public:
    explicit DocumentLinks(const VersionCheck &versionCheck);

    QString helpDocUrl() const;
    QString importDocUrl() const;
    QString webdavDocUrl() const;
    QString cashDocUrl() const;
    QString shareBookDocUrl() const;
    QString policyDocUrl() const;
    QString protocolDocUrl() const;
    QString utilHost() const;
    QString typeIconZipped() const;
    QString sharedBillUrl(const QString &resourceId) const;

private:
    QString link(const std::optional<QString> &configured, const QString &siteKey, const QString &path) const;

    const VersionCheck &versionCheck_;
};
