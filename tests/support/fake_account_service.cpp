/*
 * Answers the account endpoints of a FakeServer out of one in-memory account, so a request that
 * changes it shows in the next answer. The constructor registers one handler per route; the
 * handlers check or alter the public state and wrap the outcome in an "ok" or "fail" envelope.
 * Codes depend on codesSentTo_, which the two send routes fill, so a code must be requested for an
 * address before that address can be bound or used to retrieve a password. The handlers capture
 * this, so the service must stay alive and in place while the server can still run them.
 */
#include "support/fake_account_service.h"

#include <QCryptographicHash>

namespace {

// A missing key and a value that is not a string both give an empty string, so the handlers need
// to test for empty only.
QString accountText(const nlohmann::ordered_json &params, const char *key)
{
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// The outcome travels in the envelope alone; the other response fields keep FakeResponse's
// defaults, for refusals too.
FakeResponse accountAnswer(const QString &state, const nlohmann::ordered_json &data = nullptr,
                           const QString &msg = QString())
{
    FakeResponse response;
    response.body = FakeServer::envelope(state, data, msg);
    return response;
}

} // namespace

// MD5 over the UTF-8 bytes, written as 32 lowercase hex digits. A test can call it to get the
// value it expects in passwordDigest.
QString FakeAccountService::digestOf(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

FakeAccountService::FakeAccountService(FakeServer &server)
{
    server.on(QStringLiteral("GET"), QStringLiteral("/users/bind"),
              [this](const FakeRequest &) { return accountAnswer(QStringLiteral("ok"), bindings()); });
    server.on(QStringLiteral("POST"), QStringLiteral("/users/bind"), [this](const FakeRequest &request) {
        const Json params = requestParams(request);
        // Tested before any field is looked at, so a set refusal leaves the account as it was
        // whatever the request holds.
        if (!refuseBindWith.isEmpty())
            return accountAnswer(QStringLiteral("fail"), nullptr, refuseBindWith);
        const QString mobile = accountText(params, "mobile");
        const QString mail = accountText(params, "mail");
        const QString username = accountText(params, "username");
        const QString apple = accountText(params, "apple_token");
        // One request binds one kind of identity. The order decides when several are sent: mobile,
        // then mail, then user name, then Apple token.
        if (!mobile.isEmpty() || !mail.isEmpty()) {
            const QString address = mobile.isEmpty() ? mail : mobile;
            // The key of the code depends on the address: a mobile comes with "sms_code", a mail
            // with "mail_code".
            const QString code = accountText(params, mobile.isEmpty() ? "mail_code" : "sms_code");
            // Both must hold: the right code still fails for an address that never asked for one.
            // A code is not used up, so it keeps working for later requests.
            if (!codesSentTo_.contains(address) || code != QLatin1String(kCode))
                return accountAnswer(QStringLiteral("fail"), nullptr, QStringLiteral("验证码错误"));
            (mobile.isEmpty() ? account.mail : account.mobile) = address;
        } else if (!username.isEmpty()) {
            // The handlers only read takenNames; binding a name does not add it there.
            if (takenNames.contains(username))
                return accountAnswer(QStringLiteral("fail"), nullptr, QStringLiteral("用户名已存在"));
            const QString digest = accountText(params, "password");
            // With no password yet, the digest sent becomes the first one. Otherwise it has to
            // match, so this route can change the user name but not an existing password.
            if (!account.passwordDigest.isEmpty() && digest != account.passwordDigest)
                return accountAnswer(QStringLiteral("fail"), nullptr, QStringLiteral("密码错误"));
            account.username = username;
            account.passwordDigest = digest;
        } else if (!apple.isEmpty()) {
            if (apple != appleToken)
                return accountAnswer(QStringLiteral("fail"), nullptr, QStringLiteral("Apple验证失败"));
            account.appleBind = true;
        } else {
            return accountAnswer(QStringLiteral("fail"), nullptr, QStringLiteral("参数错误"));
        }
        return accountAnswer(QStringLiteral("ok"), bindings(), QStringLiteral("绑定成功"));
    });
    server.on(QStringLiteral("DELETE"), QStringLiteral("/users/bind"), [this](const FakeRequest &request) {
        const QString type = accountText(requestParams(request), "type");
        // Only these three can be unbound; "username" ends in the refusal. Unbinding something
        // that was not bound still answers "ok".
        if (type == QLatin1String("mobile"))
            account.mobile.clear();
        else if (type == QLatin1String("mail"))
            account.mail.clear();
        else if (type == QLatin1String("apple"))
            account.appleBind = false;
        else
            return accountAnswer(QStringLiteral("fail"), nullptr, QStringLiteral("参数错误"));
        return accountAnswer(QStringLiteral("ok"), bindings(), QStringLiteral("解绑成功"));
    });
    // Makes the handler for one channel, which differs only in the parameter that carries the
    // address. The returned lambda copies `key`, so it must point to something lasting, as the
    // literals below do.
    const auto sendCode = [this](const char *key) {
        return [this, key](const FakeRequest &request) {
            const QString address = accountText(requestParams(request), key);
            if (address.isEmpty())
                return accountAnswer(QStringLiteral("fail"), nullptr, QStringLiteral("参数错误"));
            // Mobiles and mails share one set, which lets the forgotten-password route take either
            // as its "account".
            codesSentTo_.insert(address);
            return accountAnswer(QStringLiteral("ok"));
        };
    };
    server.on(QStringLiteral("POST"), QStringLiteral("/users/sms_send"), sendCode("mobile"));
    server.on(QStringLiteral("POST"), QStringLiteral("/users/email_send"), sendCode("email"));
    server.on(QStringLiteral("POST"), QStringLiteral("/users/account_forget_password"),
              [this](const FakeRequest &request) {
                  const Json params = requestParams(request);
                  const QString address = accountText(params, "account");
                  // The code takes the place of the old password here, so the digest is replaced
                  // without comparing it with the previous one.
                  if (!codesSentTo_.contains(address) || accountText(params, "code") != QLatin1String(kCode))
                      return accountAnswer(QStringLiteral("fail"), nullptr, QStringLiteral("验证码错误"));
                  account.passwordDigest = accountText(params, "password");
                  return accountAnswer(QStringLiteral("ok"));
              });
    server.on(QStringLiteral("POST"), QStringLiteral("/users/account_reset_password"),
              [this](const FakeRequest &request) {
                  const Json params = requestParams(request);
                  // No password is stored as an empty digest, but the client sends the digest of
                  // an empty text in that case, so the same digest is computed for the comparison.
                  const QString held = account.passwordDigest.isEmpty() ? digestOf(QString()) : account.passwordDigest;
                  if (accountText(params, "old_password") != held)
                      return accountAnswer(QStringLiteral("fail"), nullptr, QStringLiteral("旧密码错误"));
                  account.passwordDigest = accountText(params, "new_password");
                  return accountAnswer(QStringLiteral("ok"));
              });
    server.on(QStringLiteral("POST"), QStringLiteral("/users/account_exist"), [this](const FakeRequest &request) {
        // "ok" means the name is taken and "fail" that it is free.
        const bool taken = takenNames.contains(accountText(requestParams(request), "account"));
        return accountAnswer(taken ? QStringLiteral("ok") : QStringLiteral("fail"));
    });
    server.on(QStringLiteral("DELETE"), QStringLiteral("/users/account_logoff"), [this](const FakeRequest &) {
        // Only the flag changes; bindings and password stay readable for the test.
        account.loggedOff = true;
        return accountAnswer(QStringLiteral("ok"), nullptr, QStringLiteral("注销成功"));
    });
}

// Whether a user name or password exists is derived from the stored texts, so clearing them is
// enough to unbind. The password goes out as a yes or no, without its digest.
FakeAccountService::Json FakeAccountService::bindings() const
{
    return Json {{"wechat_bind", account.wechatBind},
                 {"apple_bind", account.appleBind},
                 {"qq_bind", account.qqBind},
                 {"username_bind", !account.username.isEmpty()},
                 {"password", !account.passwordDigest.isEmpty()},
                 {"username", account.username.toStdString()},
                 {"mobile", account.mobile.toStdString()},
                 {"mail", account.mail.toStdString()}};
}
