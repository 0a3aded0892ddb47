/*
 * Runs the server's general requests: configuration, gold price, exchange rates, currencies,
 * icons, profile and shared bill files. The coroutines await the shared HttpController and either
 * pass its envelope on or check its state and data before reading a bean from it. Work that needs
 * no server comes first: exchangerate tries localExchangerate, and deleteSharedBillFile builds its
 * address through sharedBillFileAddress, which in turn relies on isSafeShareName. The signed-in
 * user comes from UserController and the hosts from AppSettings, read anew on each call. Failures
 * end as an empty optional, an empty list, false or a message.
 */
#include "core/http/apis.h"

#include "common/bounded_json.h"
#include "common/file_logger.h"
#include "core/beans/others/currency_bean.h"
#include "core/db/beans/cash_icon_bean.h"
#include "core/http/http_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/custom_currency_manager.h"

#include "common/app_settings.h"
#include "common/translation_service.h"
#include "core/beans/app_config.h"
#include "core/controllers/user_controller.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "platform/package_info.h"
#include "platform/platform_registry.h"

#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <cmath>

// Keeps the order and any repeats of the input. The slash after the id matters: for uid 42 the
// text looked for is ".com/42/", so a picture of user 421 does not match.
QStringList Apis::ownStorageAddresses(const QStringList &references, qint64 uid)
{
    QStringList own;
    // Without a positive id there is no own folder, so nothing is claimed.
    if (uid <= 0)
        return own;
    const QString folder = QStringLiteral(".com/%1/").arg(uid);
    for (const QString &reference : references) {
        if (reference.startsWith(QLatin1String("https:/")) && reference.contains(folder))
            own.append(reference);
    }
    return own;
}

// Tries the endpoint first and the fallback file second. The two sources differ in shape: the
// endpoint wraps the configuration in an envelope, while the file is the configuration itself.
QCoro::Task<std::optional<AppConfig>> Apis::appConfig()
{
    // With no package information registered, the version code goes out as an empty text and the
    // request is still made.
    const auto *package = PlatformRegistry::instance().find<PackageInfo>();
    const QString build = package ? package->packageInformation().buildNumber : QString();
    qint64 announceDate = 0;
    // The time stays 0 when the database is not open yet, the row is missing or its value is null.
    // A text that is no number also gives 0, since toLongLong answers 0 when it cannot convert.
    if (DB::instance().isOpen()) {
        const SqlArgs args {QStringLiteral("kv_announce_time")};
        const auto rows
            = DB::instance().sql().rawQuery(QStringLiteral("SELECT value FROM app_kv WHERE \"key\" = ?1"), args);
        if (!rows.isEmpty() && rows.first().optText(QStringLiteral("value")))
            announceDate = rows.first().optText(QStringLiteral("value"))->toLongLong();
    }
    const nlohmann::ordered_json params {{"platform", "macos"},
                                         {"version_code", build.toStdString()},
                                         {"announce_date", announceDate},
                                         {"uid", UserController::instance().uid()}};
    const ResponseBean answer = co_await HttpController::instance().request(
        QStringLiteral("common/app_config"), {.method = QStringLiteral("GET"), .params = params, .checkAuth = false});
    const TranslateText translateText = &translate;
    // An "ok" whose data is not an object counts as no answer too and leads on to the fallback.
    if (answer.isOk() && answer.data.is_object())
        co_return AppConfig::fromJson(answer.data, translateText);

    const QString fallback = AppSettings::instance().value(QStringLiteral("app_config_fallback_url"));
    if (fallback.isEmpty())
        co_return std::nullopt;
    const QNetworkRequest request {QUrl(fallback)};
    // This fetch does not pass through HttpController::request, so there is no envelope to ask:
    // the plain HTTP status decides, and 200 alone is accepted.
    const HttpAnswer file = co_await fetchOnce(request);
    if (file.status != 200)
        co_return std::nullopt;
    const auto json = BoundedJson::parseOrdered(file.body.toStdString());
    co_return AppConfig::fromJson(json, translateText);
}

QCoro::Task<ResponseBean> Apis::goldRealtime()
{
    ResponseBean answer = co_await HttpController::instance().request(
        QStringLiteral("common/gold_realtime"), {.method = QStringLiteral("GET"), .checkAuth = false});
    co_return answer;
}

// No method is named, so the request's default applies. getProfile reads the same path with an
// explicit GET.
QCoro::Task<ResponseBean> Apis::setProfile(nlohmann::ordered_json body)
{
    ResponseBean answer
        = co_await HttpController::instance().request(QStringLiteral("users/profile"), {.params = std::move(body)});
    co_return answer;
}

// The order of the steps decides which rate wins: equal codes, then the fixed pair, then the ratio
// through the base. For two currencies that are both not the user's own, the ratio is not tried
// even if rates are at hand, so that exchangerate asks the server.
std::optional<double> Apis::localExchangerate(const QString &from, const QString &to)
{
    if (from == to)
        return 1.0;
    const CustomCurrencyManager &custom = CustomCurrencyManager::instance();
    if (const std::optional<double> fixed = custom.customExchangerate(from, to))
        return fixed;
    // A currency the user made is known to no server: its rate against the
    // base is the one the user gave, and the base's own is 1.
    if (!custom.isCustomCurrency(from) && !custom.isCustomCurrency(to))
        return std::nullopt;
    const QString base = CashManager::baseCurrency();
    // Answers how many units of a currency one unit of the base buys. Missing, infinite, NaN, zero
    // and negative rates all give none, which keeps the division below away from a zero divisor.
    const auto perBase = [&base](const QString &code) -> std::optional<double> {
        if (code == base)
            return 1.0;
        const std::optional<CurrencyBean> currency = CashManager::instance().currencyOf(code, base);
        if (!currency || !std::isfinite(currency->rate) || !(currency->rate > 0))
            return std::nullopt;
        return currency->rate;
    };
    const std::optional<double> fromRate = perBase(from);
    const std::optional<double> toRate = perBase(to);
    if (!fromRate || !toRate)
        return std::nullopt;
    // With 2 units of `from` and 10 units of `to` for one base unit, one `from` is worth 10 / 2 =
    // 5 `to`.
    const double rate = *toRate / *fromRate;
    // Two valid rates can still give a useless quotient: a huge one over a tiny one overflows to
    // infinity, and the reverse can sink to 0. Both count as no rate.
    return std::isfinite(rate) && rate > 0 ? std::optional<double>(rate) : std::nullopt;
}

// A caller gets either a positive finite rate with an empty message or no rate with a text to
// show. The codes are taken by value because they are used again for the log after the await.
QCoro::Task<Apis::ExchangeRateAnswer> Apis::exchangerate(QString from, QString to)
{
    if (const std::optional<double> local = localExchangerate(from, to))
        co_return ExchangeRateAnswer {*local, {}};
    const nlohmann::ordered_json params {{"f", from.toStdString()}, {"t", to.toStdString()}};
    const ResponseBean answer = co_await HttpController::instance().request(
        QStringLiteral("common/exchangerate"), {.method = QStringLiteral("GET"), .params = params, .checkAuth = false});
    if (!answer.isOk()) {
        // The server's own message is preferred; the general text stands in when it sent none, so
        // a failure always has something to show.
        const QString message = answer.msg.isEmpty() ? QStringLiteral("汇率获取失败") : answer.msg;
        logInfo(QStringLiteral("exchangerate %1 -> %2 failed: %3").arg(from, to, message), QStringLiteral("http"));
        co_return ExchangeRateAnswer {std::nullopt, message};
    }
    const auto rate = answer.data.is_object() ? answer.data.find("r") : answer.data.end();
    // The order of the tests matters: the iterator may be read only once it is known not to be the
    // end. A rate sent as text, such as "7.1", is refused, and NaN fails the comparison with 0.
    if (!answer.data.is_object() || rate == answer.data.end() || !rate->is_number() || !(rate->get<double>() > 0)
        || !std::isfinite(rate->get<double>())) {
        co_return ExchangeRateAnswer {std::nullopt, QStringLiteral("汇率获取失败")};
    }
    co_return ExchangeRateAnswer {rate->get<double>(), {}};
}

// The cancel token is handed on to the request, which is what a cancellation acts on; the loop
// over the entries does not look at it.
QCoro::Task<QList<CashIconBean>> Apis::queryCashIcons(QString keyword, std::shared_ptr<HttpCancelToken> cancel)
{
    const ResponseBean answer = co_await HttpController::instance().request(
        QStringLiteral("common/query_cash_icon"),
        {.method = QStringLiteral("GET"),
         .params = nlohmann::ordered_json {{"keyword", keyword.toStdString()}},
         .checkAuth = false,
         .cancelToken = std::move(cancel)});
    QList<CashIconBean> icons;
    if (!answer.isOk() || !answer.data.is_array()) {
        logInfo(QStringLiteral("query_cash_icon failed: %1").arg(answer.msg), QStringLiteral("http"));
        // An empty list stands both for a failure and for no match. Callers cannot tell them
        // apart; only the log can.
        co_return icons;
    }
    for (const nlohmann::ordered_json &entry : answer.data) {
        // The try sits inside the loop, so an unreadable entry costs only itself and the icons
        // before and after it are kept.
        try {
            CashIconBean icon = CashIconBean::fromJson(entry);
            if (CashIconBean::isListedIcon(icon.icon))
                icons.append(icon);
        } catch (const std::exception &error) {
            logError(QStringLiteral("query_cash_icon answered an unreadable entry"), error);
        }
    }
    co_return icons;
}

// The envelope is checked before the record is read, and an exception from reading it is turned
// into none, so callers have a single failure case to handle.
QCoro::Task<std::optional<CurrencyBean>> Apis::currency(QString code)
{
    const ResponseBean answer
        = co_await HttpController::instance().request(QStringLiteral("common/currency"),
                                                      {.method = QStringLiteral("GET"),
                                                       .params = nlohmann::ordered_json {{"code", code.toStdString()}},
                                                       .checkAuth = false});
    if (!answer.isOk() || !answer.data.is_object()) {
        logInfo(QStringLiteral("currency %1 failed: %2").arg(code, answer.msg), QStringLiteral("http"));
        co_return std::nullopt;
    }
    try {
        co_return CurrencyBean::fromJson(answer.data);
    } catch (const std::exception &error) {
        logError(QStringLiteral("currency %1 answered an unreadable record").arg(code), error);
        co_return std::nullopt;
    }
}

QCoro::Task<ResponseBean> Apis::shareHistory()
{
    ResponseBean answer = co_await HttpController::instance().request(QStringLiteral("users/share_history"));
    co_return answer;
}

bool Apis::isSafeShareName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // The format category goes beyond plain control characters: it holds invisible marks such as
    // zero-width joiners and the overrides of text direction, which can make a name look different
    // from what it is.
    return std::none_of(name.cbegin(), name.cend(), [](QChar character) {
        return character == u'/' || character == u'\\' || character.category() == QChar::Other_Control
            || character.category() == QChar::Other_Format;
    });
}

// For user 42 and the name "may bill.html" this gives the site followed by
// "/42/share/may%20bill.html". The slash before the id is added here, not taken from the setting.
// Percent-encoding leaves only ASCII, so fromLatin1 loses nothing.
QString Apis::sharedBillFileAddress(const QString &name)
{
    const qint64 uid = UserController::instance().uid();
    const QString site = AppSettings::instance().value(QStringLiteral("image_storage_site"));
    if (uid <= 0 || site.isEmpty() || !isSafeShareName(name))
        return QString();
    return site + QLatin1Char('/') + QString::number(uid) + QStringLiteral("/share/")
        + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// The address is put together from the user's own id and the name alone, so the request names a
// file in that user's share folder. An empty address means a refused name, no user or no storage
// site; then nothing is sent.
QCoro::Task<bool> Apis::deleteSharedBillFile(QString name)
{
    const QString address = sharedBillFileAddress(name);
    if (address.isEmpty() || !UserController::instance().logined()) {
        logInfo(QStringLiteral("a share file of an unusable name is not deleted"), QStringLiteral("shareHistory"));
        co_return false;
    }
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["url"] = address.toStdString();
    const ResponseBean answer
        = co_await HttpController::instance().request(QStringLiteral("users/qcloud_image_delete"), {.params = body});
    if (answer.isOk())
        co_return true;
    logInfo(QStringLiteral("share file delete answered %1: %2").arg(answer.state, answer.msg),
            QStringLiteral("shareHistory"));
    co_return false;
}
