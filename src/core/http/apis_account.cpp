/*
 * Carries the account's requests: signing in, sending codes, the profile, passwords, bindings and
 * deletion. Most calls turn their texts into JSON with jsonText and go through accountPost, which
 * adds whether a sign-in is needed and whether a loading sign is shown. Calls that need another
 * HTTP method use HttpController directly. Passwords pass through generateMD5 before they enter
 * the parameters. Most methods return the envelope untouched and leave it to the caller to judge;
 * accountExist and accountBindInfo reduce it to a plain value.
 */
#include "core/http/apis.h"

#include "common/digests.h"
#include "common/file_logger.h"
#include "core/beans/user_bind_info.h"
#include "core/controllers/user_controller.h"
#include "core/http/http_controller.h"
#include "core/http/response_bean.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Qt's UTF-16 text becomes the UTF-8 that the JSON library expects.
Json jsonText(const QString &value)
{
    return Json(value.toStdString());
}

// Unset and empty are different things here: an unset value becomes null, an empty text stays an
// empty string.
Json optionalJsonText(const std::optional<QString> &value)
{
    return value ? jsonText(*value) : Json(nullptr);
}

// Names no method and so relies on the request's default, which the GET and DELETE calls below
// cannot use. Path and parameters are taken by value so that the coroutine owns them while it is
// suspended.
QCoro::Task<ResponseBean> accountPost(QString path, Json params, bool checkAuth, bool showloading = false)
{
    ResponseBean answer = co_await HttpController::instance().request(
        path, {.params = std::move(params), .checkAuth = checkAuth, .showloading = showloading});
    co_return answer;
}

} // namespace

// The sign-ins' device description ({"id", "system"}) is not composed: the
// device block that every request carries takes the key "device".
QCoro::Task<ResponseBean> Apis::login(QString userName, QString password)
{
    // The digest is made before the parameters are built, so the typed password itself is never
    // part of the request. The sign-in check is off because there is no session yet.
    co_return co_await accountPost(
        QStringLiteral("users/account_login"),
        Json {{"username", jsonText(userName)}, {"password", jsonText(generateMD5(password))}}, false);
}

// The number and the code travel together, since the code alone does not say which account it
// belongs to. loginByEmail follows the same pattern with "mail".
QCoro::Task<ResponseBean> Apis::loginBySms(QString mobile, QString code)
{
    co_return co_await accountPost(QStringLiteral("users/sms_login"),
                                   Json {{"mobile", jsonText(mobile)}, {"code", jsonText(code)}}, false);
}

QCoro::Task<ResponseBean> Apis::loginByEmail(QString mail, QString code)
{
    co_return co_await accountPost(QStringLiteral("users/email_login"),
                                   Json {{"mail", jsonText(mail)}, {"code", jsonText(code)}}, false);
}

QCoro::Task<ResponseBean> Apis::loginByWechatPc(QString code)
{
    co_return co_await accountPost(QStringLiteral("users/wx_pc_login"), Json {{"code", jsonText(code)}}, false);
}

QCoro::Task<ResponseBean> Apis::sendSmsCode(QString mobile, QString type)
{
    Json params {{"mobile", jsonText(mobile)}, {"type", jsonText(type)}};
    // The id is added for a binding only, where a user is already signed in. Signing in and
    // resetting a password happen without one, so there the key is left out altogether. It travels
    // as a number, not as text.
    if (type == QLatin1String("bind"))
        params["uid"] = UserController::instance().uid();
    // The sign-in check stays off even for "bind", because one path serves all three types.
    co_return co_await accountPost(QStringLiteral("users/sms_send"), std::move(params), false, true);
}

// The address goes under "email" here but under "mail" in loginByEmail and accountBind, so the
// parameters cannot be shared between them.
QCoro::Task<ResponseBean> Apis::sendEmailCode(QString email, QString type)
{
    co_return co_await accountPost(QStringLiteral("users/email_send"),
                                   Json {{"email", jsonText(email)}, {"type", jsonText(type)}}, false, true);
}

// Shares its path with setProfile; the explicit GET is what makes this a read.
QCoro::Task<ResponseBean> Apis::getProfile()
{
    ResponseBean answer = co_await HttpController::instance().request(QStringLiteral("users/profile"),
                                                                      {.method = QStringLiteral("GET")});
    co_return answer;
}

// Both passwords are digested the same way as in login. If one place changed its digest alone, the
// old password sent here would no longer match the one used to sign in.
QCoro::Task<ResponseBean> Apis::resetPassword(QString oldPassword, QString newPassword)
{
    co_return co_await accountPost(QStringLiteral("users/account_reset_password"),
                                   Json {{"old_password", jsonText(generateMD5(oldPassword))},
                                         {"new_password", jsonText(generateMD5(newPassword))}},
                                   true, true);
}

// Works without a session: the code sent to the account takes the place of the old password.
// `account` holds the address or number and `type` says which of the two it is.
QCoro::Task<ResponseBean> Apis::forgetPassword(QString account, QString type, QString code, QString password)
{
    co_return co_await accountPost(QStringLiteral("users/account_forget_password"),
                                   Json {{"account", jsonText(account)},
                                         {"type", jsonText(type)},
                                         {"code", jsonText(code)},
                                         {"password", jsonText(generateMD5(password))}},
                                   false, true);
}

QCoro::Task<bool> Apis::accountExist(QString account)
{
    const ResponseBean answer = co_await accountPost(
        QStringLiteral("users/account_exist"), Json {{"account", jsonText(account)}, {"type", "username"}}, false);
    // The success of the envelope is itself the answer. False therefore also covers a lost
    // connection and does not prove that the name is free.
    co_return answer.success();
}

QCoro::Task<ResponseBean> Apis::accountBind(AccountBindFields fields)
{
    // An unset password must skip the digest: the MD5 of an empty text is a normal 32-character
    // value and would be sent as a real password.
    const Json password = fields.password ? jsonText(generateMD5(*fields.password)) : Json(nullptr);
    // The other sign-in methods are not bound from the desktop: their
    // fields stay null and are not sent.
    co_return co_await accountPost(QStringLiteral("users/bind"),
                                   Json {{"username", optionalJsonText(fields.username)},
                                         {"password", password},
                                         {"mobile", optionalJsonText(fields.mobile)},
                                         {"sms_code", optionalJsonText(fields.smsCode)},
                                         {"mail", optionalJsonText(fields.mail)},
                                         {"mail_code", optionalJsonText(fields.mailCode)},
                                         {"wx_code", nullptr},
                                         {"apple_token", optionalJsonText(fields.appleToken)},
                                         {"qq_openid", nullptr},
                                         {"qq_access_token", nullptr}},
                                   true, true);
}

// Reads the same path that accountBind posts to and accountUnbind deletes from; the HTTP method
// alone tells the three apart.
QCoro::Task<UserBindInfo> Apis::accountBindInfo()
{
    const ResponseBean answer
        = co_await HttpController::instance().request(QStringLiteral("users/bind"), {.method = QStringLiteral("GET")});
    if (answer.success() && answer.data.is_object()) {
        // A record that does not read is logged and then falls through to the same default result
        // as a failed request, so callers never see the exception.
        try {
            co_return UserBindInfo::fromJson(answer.data);
        } catch (const std::exception &error) {
            logError(QStringLiteral("accountBindInfo"), error);
        }
    }
    co_return UserBindInfo {};
}

// Asks for DELETE with the binding's type as a parameter, so it cannot go through accountPost.
QCoro::Task<ResponseBean> Apis::accountUnbind(QString type)
{
    ResponseBean answer = co_await HttpController::instance().request(
        QStringLiteral("users/bind"),
        {.method = QStringLiteral("DELETE"), .params = Json {{"type", jsonText(type)}}, .showloading = true});
    co_return answer;
}

// Sends no parameters: the account is not named here. Nothing in this method touches
// UserController, so a caller has to look at the answer before it treats the user as gone.
QCoro::Task<ResponseBean> Apis::accountLogoff()
{
    ResponseBean answer = co_await HttpController::instance().request(
        QStringLiteral("users/account_logoff"), {.method = QStringLiteral("DELETE"), .showloading = true});
    co_return answer;
}
