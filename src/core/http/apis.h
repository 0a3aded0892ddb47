#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

struct AppConfig;
struct CashIconBean;
struct UserBindInfo;
struct Version;
class HttpCancelToken;
struct CurrencyBean;
struct ResponseBean;

// The server endpoints, one wrapper each.
namespace Apis {

// The server configuration ("common/app_config", no sign-in needed), or the
// fallback file on the static site when the endpoint does not answer "ok";
// none when neither gives one.
QCoro::Task<std::optional<AppConfig>> appConfig();

// The real-time gold price ("common/gold_realtime", no sign-in needed), as
// the server's envelope; network failures come back as a failed one.
QCoro::Task<ResponseBean> goldRealtime();

// The rate from one currency to another, or the message of why there is none
// (no connection, a failed envelope, an answer that is no rate).
struct ExchangeRateAnswer
{
    std::optional<double> rate;
    QString message;

    bool isOk() const { return rate.has_value(); }
};

// The rate the user gave, without the server: 1 for equal codes, else the
// exchange rate they fixed for the pair, else, when either code is a currency
// of their own, the ratio of the two currencies' rates against the base (the
// base counting 1). None when the server has to be asked.
std::optional<double> localExchangerate(const QString &from, const QString &to);

// localExchangerate when it has one, so that what the user gave wins and a
// currency of their own works offline; else "common/exchangerate" with "f"
// and "t", no sign-in needed. A failure is reported, never turned into a rate
// of 1, so no amount is converted at a made-up rate.
QCoro::Task<ExchangeRateAnswer> exchangerate(QString from, QString to);

// The currency record of `code` with its rates against every other currency
// ("common/currency" with "code", no sign-in needed); none unless the answer
// is "ok" and its data reads as a currency.
QCoro::Task<std::optional<CurrencyBean>> currency(QString code);

// The account icons whose names match `keyword` ("common/query_cash_icon",
// no sign-in needed; the empty keyword lists them all). Empty on any failure
// and when `cancel` stopped it. Entries that do not read are left out, and
// so is every icon that is neither an https address nor a built-in asset:
// the list is data and never names a local file.
QCoro::Task<QList<CashIconBean>> queryCashIcons(QString keyword, std::shared_ptr<HttpCancelToken> cancel = nullptr);
// Posts the profile body to "users/profile"; network failures come back as a
// failed envelope.
QCoro::Task<ResponseBean> setProfile(nlohmann::ordered_json body);

// Deletes pictures the user no longer names, without duplicates:
// "webdav://" addresses below "images/" on the user's WebDAV server (when
// one is configured) in groups of 5 at a time, the first failure stopping
// the rest, then the web addresses in the signed-in user's own storage
// folder (the address holds ".com/<uid>/") through
// "users/qcloud_batch_delete". Completes when done; failures are ignored.
QCoro::Task<> batchDeleteImage(QStringList references);

// The paths of the deletable "webdav://" addresses of a list, without the
// prefix and without duplicates; others (outside "images/", with "..") are
// left out.
QStringList webDavPathsToDelete(const QStringList &references);
// The web addresses that lie in the user's own folder of the storage.
QStringList ownStorageAddresses(const QStringList &references, qint64 uid);

// The links the user shared bills by ("users/share_history", signed in, no
// parameters): `data` lists objects with "name" and "date". Network
// failures come back as a failed envelope.
QCoro::Task<ResponseBean> shareHistory();
// Whether a share's name, which the server gives, may stand as one segment
// of a storage path and of a link: not empty, no "/" or "\\", not "." or
// "..", no control characters.
bool isSafeShareName(const QString &name);
// The address of a share's file in the image storage (the
// "image_storage_site" setting, then the user's id, "/share/" and the
// name); empty for a name that is not safe or without a signed-in user.
QString sharedBillFileAddress(const QString &name);
// Deletes a share's file through "users/qcloud_image_delete", so that its
// link stops working; true only when the server said it did. Unsafe names
// are never sent.
QCoro::Task<bool> deleteSharedBillFile(QString name);

} // namespace Apis

// The account: signing in, codes, profile, password, bindings and deleting
// the account. Passwords travel only as the lower-case hex MD5 of the typed
// text. Every call answers the server's envelope, or the client's failure
// one; none of them throws.
namespace Apis {

// The sign-ins: "ok" carries the sign-in data for UserController::onLoginSuccess.
QCoro::Task<ResponseBean> login(QString userName, QString password);
QCoro::Task<ResponseBean> loginBySms(QString mobile, QString code);
QCoro::Task<ResponseBean> loginByEmail(QString mail, QString code);
QCoro::Task<ResponseBean> loginByWechatPc(QString code);
// `type`: "login", "forget_pwd" or "bind"; only "bind" sends the user id.
QCoro::Task<ResponseBean> sendSmsCode(QString mobile, QString type);
QCoro::Task<ResponseBean> sendEmailCode(QString email, QString type);
QCoro::Task<ResponseBean> getProfile();
QCoro::Task<ResponseBean> resetPassword(QString oldPassword, QString newPassword);
// `type`: "mail" or "mobile", the way the code was sent.
QCoro::Task<ResponseBean> forgetPassword(QString account, QString type, QString code, QString password);
// Whether the user name is taken; false on every failure.
QCoro::Task<bool> accountExist(QString account);

// What one binding sends; fields left unset are not sent.
struct AccountBindFields
{
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> mobile;
    std::optional<QString> smsCode;
    std::optional<QString> mail;
    std::optional<QString> mailCode;
    std::optional<QString> appleToken;
};
QCoro::Task<ResponseBean> accountBind(AccountBindFields fields);
// The account's bindings; every flag false and every text empty on any failure.
QCoro::Task<UserBindInfo> accountBindInfo();
// `type`: "mail", "mobile" or "apple".
QCoro::Task<ResponseBean> accountUnbind(QString type);
QCoro::Task<ResponseBean> accountLogoff();

} // namespace Apis

// The server's reference data beyond configuration and rates.
namespace Apis {

QCoro::Task<ResponseBean> goldHistory();
// The usage report after a ledger record is saved: sends nothing and
// answers "ok" with an empty message.
QCoro::Task<ResponseBean> usageStats();
// The subscription icons for `country`, found by `keyword` when given.
QCoro::Task<ResponseBean> subscriptionIcons(QString country, std::optional<QString> keyword = std::nullopt,
                                            std::shared_ptr<HttpCancelToken> cancelToken = nullptr);
// One page (20 entries) of the version history; empty when there is none.
QCoro::Task<QList<Version>> appVersions(int page);
QCoro::Task<ResponseBean> announceDetail(qint64 id);
// The version entries of an "app_versions" answer's data: the objects of
// its "results" list; empty for anything else.
QList<Version> versionsOf(const nlohmann::ordered_json &data);

} // namespace Apis

struct ImportBillBean;

// The spreadsheet-parsing service.
namespace Apis {

// Sends a bill file to "parse/excel_parse" on the parsing service (the
// "excel_parse_host" setting) with the system's time zone and the source
// ("pt", left out when none was asked). The rows of an "ok" answer; empty
// after a toast for any other answer. Rows that do not read raise TypeError
// or FormatError.
QCoro::Task<QList<ImportBillBean>> excelParse(QString file, std::optional<QString> source);
// The parsing service's base address, ending in "/"; empty when not set.
QString excelParseHost();

} // namespace Apis
