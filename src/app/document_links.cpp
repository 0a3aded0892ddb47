/*
 * Yields the addresses the rest of the program opens or downloads from. Most methods take a fresh
 * copy of the configuration from VersionCheck, pick one optional field and hand it to link(),
 * which chooses between that field and a site from AppSettings with a fixed path. Nothing is
 * cached here, so a configuration that arrives later shows in the next call. The shared bill
 * address is instead put together from a site setting, the user's id and the bill's resource id.
 */
#include "app/document_links.h"

#include "app/version_check.h"
#include "common/app_settings.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"

#include <QUrl>
#include <QUrlQuery>

// Keeps a reference, so the VersionCheck must outlive this object.
DocumentLinks::DocumentLinks(const VersionCheck &versionCheck)
    : versionCheck_(versionCheck)
{
}

QString DocumentLinks::link(const std::optional<QString> &configured, const QString &siteKey, const QString &path) const
{
    if (const std::optional<AppConfig> config = versionCheck_.config(); config && configured)
        return *configured;
    // The two parts are joined as they are: the paths passed in begin with a slash, so the site
    // setting must not end with one.
    return AppSettings::instance().value(siteKey) + path;
}

QString DocumentLinks::helpDocUrl() const
{
    const std::optional<AppConfig> config = versionCheck_.config();
    // A missing configuration and a configuration without this field both reach link() as nullopt,
    // and both lead to the site's own page.
    return link(config ? config->helpDoc : std::nullopt, QStringLiteral("help_doc_site"),
                QStringLiteral("/web/#/610215710/147616302"));
}

QString DocumentLinks::importDocUrl() const
{
    const std::optional<AppConfig> config = versionCheck_.config();
    return link(config ? config->importDoc : std::nullopt, QStringLiteral("help_doc_site"),
                QStringLiteral("/web/#/610215710/147616306"));
}

QString DocumentLinks::webdavDocUrl() const
{
    const std::optional<AppConfig> config = versionCheck_.config();
    return link(config ? config->webdavDoc : std::nullopt, QStringLiteral("help_doc_site"),
                QStringLiteral("/web/#/610215710/147616310"));
}

QString DocumentLinks::cashDocUrl() const
{
    const std::optional<AppConfig> config = versionCheck_.config();
    return link(config ? config->cashDoc : std::nullopt, QStringLiteral("help_doc_site"),
                QStringLiteral("/web/#/610215710/147616311"));
}

QString DocumentLinks::shareBookDocUrl() const
{
    const std::optional<AppConfig> config = versionCheck_.config();
    if (config && config->shareDoc)
        return *config->shareDoc;
    // Falls back in three steps: the share document, then the configured help document, then the
    // help page on the site, because helpDocUrl() does its own lookup.
    return helpDocUrl();
}

QString DocumentLinks::policyDocUrl() const
{
    const std::optional<AppConfig> config = versionCheck_.config();
    return link(config ? config->policyDoc : std::nullopt, QStringLiteral("legal_doc_site"),
                QStringLiteral("/web/#/685812136"));
}

QString DocumentLinks::protocolDocUrl() const
{
    const std::optional<AppConfig> config = versionCheck_.config();
    return link(config ? config->protocolDoc : std::nullopt, QStringLiteral("legal_doc_site"),
                QStringLiteral("/web/#/685812140"));
}

QString DocumentLinks::utilHost() const
{
    // The client decides: the configured address receives the bearer, so
    // only a trusted one is taken.
    return HttpController::instance().utilHost();
}

QString DocumentLinks::typeIconZipped() const
{
    const std::optional<AppConfig> config = versionCheck_.config();
    return link(config ? config->typeIconGz : std::nullopt, QStringLiteral("static_site"),
                QStringLiteral("/types/type.gz"));
}

QString DocumentLinks::sharedBillUrl(const QString &resourceId) const
{
    // The resource id is the server's text: it goes in as one encoded value.
    QUrl address(AppSettings::instance().value(QStringLiteral("share_page_site")) + QStringLiteral("/bills.html"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("uid"), QString::number(UserController::instance().uid()));
    // addQueryItem does not encode delimiters itself, so the id is encoded first: "a&b=c" becomes
    // "a%26b%3Dc" and stays one value instead of adding a parameter. The encoded bytes are plain
    // ASCII, so Latin-1 loses nothing.
    query.addQueryItem(QStringLiteral("resId"), QString::fromLatin1(QUrl::toPercentEncoding(resourceId)));
    address.setQuery(query);
    return address.toString(QUrl::FullyEncoded);
}
