/*
 * Answers the account routes of a fake server from two in-memory tables, one of accounts by
 * sign-in key and one of refresh tokens by uid. The constructor installs the handlers, and the
 * three sign-in routes end in signIn, which finds or makes the account and hands out a token pair.
 * Access tokens are not stored: mintAccess signs uid and expiry with the secret, and userOf
 * recomputes that signature on a later request. Refresh tokens are stored and are used up by one
 * refresh. state and restore carry both tables and the uid counter through JSON; the secret is not
 * in it, so the caller must keep it for issued access tokens to stay valid.
 */
#include "dev_server/dev_accounts.h"

#include "common/random_id.h"
#include "support/fake_account_service.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace {

using Json = nlohmann::ordered_json;

// 30 days, 2,592,000 seconds, added to the current time as the token's expiry.
constexpr qint64 kAccessSeconds = 30LL * 24 * 3600;

// A missing key, a value that is not a string and a body that is not an object all read as an
// empty string, so the handlers need one emptiness check for all of them.
QString textOf(const Json &params, const char *key)
{
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

// Refusals go out with HTTP status 200 too; the state inside the envelope is what tells them from
// a success.
FakeResponse envelopeOf(const QString &state, const Json &data = nullptr, const QString &msg = QString())
{
    return FakeResponse {200, FakeServer::envelope(state, data, msg)};
}

// Token parts use the URL alphabet without "=" padding, as JSON Web Tokens require. userOf
// compares signatures in this same form, so both sides must go through here.
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// The handlers capture this, so the object has to stay in place for as long as the server answers
// requests.
DevAccounts::DevAccounts(FakeServer &server, QByteArray secret)
    : secret_(std::move(secret))
{
    server.on(QStringLiteral("POST"), QStringLiteral("/users/account_login"), [this](const FakeRequest &request) {
        const Json params = requestParams(request);
        const QString name = textOf(params, "username").trimmed();
        if (name.isEmpty())
            return envelopeOf(QStringLiteral("fail"), nullptr, QStringLiteral("请输入账号"));
        // The prefix keeps the kinds of sign-in apart: the same text as user name and as mail
        // address gives two accounts.
        return signIn(QStringLiteral("name:") + name, textOf(params, "password"), name);
    });
    // Builds the handler for one kind of address. The inner lambda keeps the bare key pointer
    // beyond this call, so pass string literals.
    const auto byCode = [this](const char *key, const QString &kind) {
        return [this, key, kind](const FakeRequest &request) {
            const Json params = requestParams(request);
            const QString address = textOf(params, key).trimmed();
            if (address.isEmpty() || textOf(params, "code") != QLatin1String(FakeAccountService::kCode))
                return envelopeOf(QStringLiteral("fail"), nullptr, QStringLiteral("验证码错误"));
            // No password is passed, which makes signIn skip the comparison; the code was checked
            // above.
            return signIn(kind + QLatin1Char(':') + address, std::nullopt, address);
        };
    };
    server.on(QStringLiteral("POST"), QStringLiteral("/users/sms_login"), byCode("mobile", QStringLiteral("mobile")));
    server.on(QStringLiteral("POST"), QStringLiteral("/users/email_login"), byCode("mail", QStringLiteral("mail")));
    server.on(QStringLiteral("POST"), QStringLiteral("/users/refresh_token"), [this](const FakeRequest &request) {
        const QString refresh = textOf(requestParams(request), "refresh");
        // take removes the token while reading it, so a second refresh with the same token fails.
        // For an unknown token it gives 0, which is no user's uid.
        const qint64 uid = refreshTokens_.take(refresh);
        if (refresh.isEmpty() || uid == 0)
            return envelopeOf(QStringLiteral("fail"), nullptr, QStringLiteral("refresh无效"));
        return envelopeOf(
            QStringLiteral("ok"),
            Json {{"access", mintAccess(uid).toStdString()}, {"refresh", mintRefresh(uid).toStdString()}});
    });
    server.on(QStringLiteral("GET"), QStringLiteral("/users/profile"), [this](const FakeRequest &request) {
        const qint64 uid = userOf(request);
        // Accounts are keyed by sign-in key, not by uid, hence the search.
        for (const Account &account : std::as_const(accounts_)) {
            // userOf gives 0 for nobody, so 0 must not match an account that was restored without
            // a uid.
            if (account.uid == uid && uid != 0)
                return envelopeOf(QStringLiteral("ok"), account.profile);
        }
        return envelopeOf(QStringLiteral("token_not_valid"), nullptr, QStringLiteral("请重新登录"));
    });
    server.on(QStringLiteral("POST"), QStringLiteral("/users/profile"), [this](const FakeRequest &request) {
        const qint64 uid = userOf(request);
        for (Account &account : accounts_) {
            if (account.uid != uid || uid == 0)
                continue;
            const Json params = requestParams(request);
            // Merges top-level keys: sending {"nickname":"B"} replaces the nickname and keeps the
            // other entries, while a nested object is replaced whole.
            for (auto it = params.begin(); it != params.end(); ++it)
                account.profile[it.key()] = it.value();
            return envelopeOf(QStringLiteral("ok"), account.profile);
        }
        return envelopeOf(QStringLiteral("token_not_valid"), nullptr, QStringLiteral("请重新登录"));
    });
}

// An unknown key registers an account on the spot with the password given; a known key must bring
// the same password, unless none is passed.
FakeResponse DevAccounts::signIn(const QString &key, const std::optional<QString> &passwordDigest, const QString &name)
{
    // Must be asked before the operator[] below, which inserts the missing entry.
    const bool registered = !accounts_.contains(key);
    Account &account = accounts_[key];
    if (registered) {
        account.uid = nextUid_++;
        account.passwordDigest = passwordDigest.value_or(QString());
        account.profile = Json {{"nickname", name.toStdString()}};
    } else if (passwordDigest && *passwordDigest != account.passwordDigest) {
        return envelopeOf(QStringLiteral("fail"), nullptr, QStringLiteral("账号或密码错误"));
    }
    Json data {{"uid", account.uid},
               {"access_token", mintAccess(account.uid).toStdString()},
               {"refresh_token", mintRefresh(account.uid).toStdString()},
               {"profile", account.profile}};
    // The type entry is present just for an account made by this request, so the client can tell a
    // registration from a later sign-in.
    if (registered)
        data["type"] = "register";
    return envelopeOf(QStringLiteral("ok"), data);
}

QString DevAccounts::mintAccess(qint64 uid) const
{
    const qint64 expiry = QDateTime::currentSecsSinceEpoch() + kAccessSeconds;
    // The signature covers the two encoded parts with the dot between them, the same bytes userOf
    // joins again from the received token.
    const QByteArray signedPart = base64Url(QByteArray(R"({"alg":"HS256","typ":"JWT"})")) + '.'
        + base64Url(QByteArray::fromStdString(Json {{"uid", uid}, {"exp", expiry}}.dump()));
    const QByteArray signature = QMessageAuthenticationCode::hash(signedPart, secret_, QCryptographicHash::Sha256);
    return QString::fromLatin1(signedPart + '.' + base64Url(signature));
}

QString DevAccounts::mintRefresh(qint64 uid)
{
    // The uid is there for reading; what maps the token back to its user is the table entry, e.g.
    // "refresh-1001-…" to 1001.
    const QString token = QStringLiteral("refresh-%1-%2").arg(uid).arg(randomId(21));
    refreshTokens_.insert(token, uid);
    return token;
}

// Checks form, then signature, then content, and returns 0 at the first failure; the payload is
// parsed after its signature has matched.
qint64 DevAccounts::userOf(const FakeRequest &request) const
{
    const QByteArray header = request.headers.value("authorization");
    if (!header.startsWith("Bearer "))
        return 0;
    const QList<QByteArray> parts = header.mid(7).trimmed().split('.');
    if (parts.size() != 3)
        return 0;
    const QByteArray expected
        = base64Url(QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], secret_, QCryptographicHash::Sha256));
    if (expected != parts[2])
        return 0;
    // With exceptions turned off a malformed payload becomes a discarded value, which the
    // is_object test below turns away.
    const Json payload
        = Json::parse(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding).toStdString(), nullptr, false);
    // A missing exp counts as 0 and so as expired; a token is still accepted in the very second of
    // its expiry.
    if (!payload.is_object() || !payload.value("uid", Json()).is_number_integer()
        || payload.value("exp", qint64(0)) < QDateTime::currentSecsSinceEpoch())
        return 0;
    return payload["uid"].get<qint64>();
}

// Keys written here are the ones restore reads; change them together.
DevAccounts::Json DevAccounts::state() const
{
    Json accounts = Json::object();
    for (auto it = accounts_.cbegin(); it != accounts_.cend(); ++it)
        accounts[it.key().toStdString()]
            = Json {{"uid", it->uid}, {"password", it->passwordDigest.toStdString()}, {"profile", it->profile}};
    Json refresh = Json::object();
    for (auto it = refreshTokens_.cbegin(); it != refreshTokens_.cend(); ++it)
        refresh[it.key().toStdString()] = it.value();
    return Json {{"next_uid", nextUid_}, {"accounts", accounts}, {"refresh_tokens", refresh}};
}

// Adds to the present tables, replacing entries with equal keys, and takes missing entries as
// defaults. A state that is no object changes nothing.
void DevAccounts::restore(const Json &state)
{
    if (!state.is_object())
        return;
    // Carried over so that new accounts do not get a uid already given out; without it the counter
    // keeps its current value.
    nextUid_ = state.value("next_uid", nextUid_);
    const Json accounts = state.value("accounts", Json::object());
    for (auto it = accounts.begin(); it != accounts.end(); ++it) {
        Account account;
        account.uid = it.value().value("uid", qint64(0));
        account.passwordDigest = QString::fromStdString(it.value().value("password", std::string()));
        account.profile = it.value().value("profile", Json::object());
        accounts_.insert(QString::fromStdString(it.key()), account);
    }
    const Json refresh = state.value("refresh_tokens", Json::object());
    for (auto it = refresh.begin(); it != refresh.end(); ++it)
        refreshTokens_.insert(QString::fromStdString(it.key()), it.value().get<qint64>());
}
