/*
 * Builds the addresses of the QR sign-in and judges the addresses the web view reports. The
 * redirect made here goes into the QR address and later serves as the pattern for
 * matchesRedirect(). The functions keep no state, and text addresses are parsed strictly, so a
 * malformed one matches nothing.
 */
#include "features/auth/login/wechat_redirect.h"

#include <QHostAddress>
#include <QUrlQuery>

namespace {

QUrl strictUrl(const QString &address)
{
    return QUrl(address, QUrl::StrictMode);
}

// An omitted port reads as -1, so an explicit ":443" does not match a redirect without a port. The
// path is a prefix test, and the redirect's final "/" keeps "/wx_conn/ab/" from matching
// "/wx_conn/abc/".
bool matchesRedirect(const QUrl &url, const QUrl &redirect)
{
    return url.isValid() && url.scheme() == redirect.scheme()
           && url.host().compare(redirect.host(), Qt::CaseInsensitive) == 0 && url.port() == redirect.port()
           && url.path().startsWith(redirect.path());
}

} // namespace

QUrl wechatRedirectAddress(const QString &apiHost, const QString &appId)
{
    QUrl redirect;
    redirect.setScheme(QStringLiteral("https"));
    redirect.setHost(apiHost);
    redirect.setPath(QStringLiteral("/wx_conn/") + appId + QLatin1Char('/'));
    return redirect;
}

QUrl wechatQrAddress(const QUrl &openPlatform, const QString &appId, const QUrl &redirect, const QString &state)
{
    QUrl address = openPlatform;
    address.setPath(QStringLiteral("/connect/qrconnect"));
    // Every value encoded as a query value, "/" and ":" included.
    const auto encode = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // The three values go in with one arg() call: inserted one by one, the "%2F" of an encoded "/"
    // would be read as the marker %2.
    const QString query = QStringLiteral("appid=%1&redirect_uri=%2&response_type=code&scope=snsapi_login&state=%3")
                              .arg(encode(appId), encode(redirect.toString(QUrl::FullyEncoded)), encode(state));
    address.setQuery(query, QUrl::StrictMode);
    address.setFragment(QStringLiteral("wechat_redirect"));
    return address;
}

bool isAcceptedOpenPlatform(const QUrl &openPlatform)
{
    if (!openPlatform.isValid() || openPlatform.host().isEmpty())
        return false;
    if (openPlatform.scheme() == QLatin1String("https"))
        return true;
    return openPlatform.scheme() == QLatin1String("http") && QHostAddress(openPlatform.host()).isLoopback();
}

std::optional<QString> recogniseWechatCode(const QString &address, const QString &state, const QUrl &redirect)
{
    const QUrl url = strictUrl(address);
    if (!url.isValid())
        return std::nullopt;
    const QUrlQuery query(url);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty() || code.size() > kWechatCodeMaxLength)
        return std::nullopt;
    // An empty expected state is refused first, or an address with "state=" would match it.
    if (state.isEmpty() || !query.hasQueryItem(QStringLiteral("state"))
        || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state)
        return std::nullopt;
    if (!matchesRedirect(url, redirect))
        return std::nullopt;
    return code;
}

bool isWechatRedirectAddress(const QString &address, const QUrl &redirect)
{
    return matchesRedirect(strictUrl(address), redirect);
}

bool isOnOpenPlatform(const QString &address, const QUrl &openPlatform)
{
    const QUrl url = strictUrl(address);
    if (!url.isValid() || url.scheme() != openPlatform.scheme())
        return false;
    const QString host = url.host().toLower();
    const QString platform = openPlatform.host().toLower();
    // The dot keeps out lookalikes: for "a.test", "b.a.test" passes and "ba.test" does not. The
    // port is compared for the exact host alone.
    return !platform.isEmpty() && (host == platform || host.endsWith(QLatin1Char('.') + platform))
           && (host != platform || url.port() == openPlatform.port());
}
