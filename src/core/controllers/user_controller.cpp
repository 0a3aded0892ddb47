/*
 * Holds the signed-in user's record and carries it through startup, login, token refresh, profile
 * refresh, logout and account removal. Changes to the record pass through one observable, whose
 * handler writes the record without its tokens to the key-value store and the tokens to the
 * credential store. Token writes run as coroutines queued on a mutex, so a caller that needs them
 * finished waits on that same mutex. Profile, theme and navigation effects go through optional
 * hooks, each tested before it is called.
 */
#include "core/controllers/user_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/sound_manager.h"
#include "platform/credential_store.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

const QString kSessionLogTag = QStringLiteral("UserController");

// The credential entry of the WebDAV password this application wrote, read
// from the WebDAV settings before they go; none without settings.
std::optional<QString> webDavCredentialKey()
{
    // Reading the settings may throw. The failure is logged and gives none, so a full logout goes
    // on without a WebDAV entry to remove.
    try {
        const std::optional<nlohmann::ordered_json> config = KVManager::instance().readObject(
            QString::fromLatin1(KVManager::kWebDavConfigKey), [](const nlohmann::ordered_json &json) { return json; });
        if (!config)
            return std::nullopt;
        // A missing or non-string field becomes empty text instead of a JSON type error.
        const auto text = [&](const char *key) {
            const auto found = config->find(key);
            return found != config->end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                                : QString();
        };
        return KVManager::webDavCredentialKey(text("host"), text("username"));
    } catch (const std::exception &error) {
        logError(QStringLiteral("logout webdav settings"), error);
    }
    return std::nullopt;
}

} // namespace

UserController &UserController::instance()
{
    static UserController controller;
    return controller;
}

UserController::UserController()
{
    // The storage rule: every change of the record, and every refresh, is
    // written through.
    connect(&user_, &ObservableBase::changed, this, [this] {
        // Updated before the record is stored, so the observable id already matches the record; it
        // is 0 once the user is gone.
        uid_.set(uid());
        storeUser();
    });
}

qint64 UserController::uid() const
{
    const std::optional<UserBean> &user = user_.get();
    return user ? user->uid : 0;
}

std::optional<QString> UserController::token() const
{
    const std::optional<UserBean> &user = user_.get();
    return user ? user->accessToken : std::nullopt;
}

bool UserController::isStaff() const
{
    const std::optional<UserBean> &user = user_.get();
    return user && user->isStaff;
}

std::optional<QDateTime> UserController::registerDate() const
{
    const std::optional<UserBean> &user = user_.get();
    return user ? user->registerDate : std::nullopt;
}

// The token task is not awaited in either branch: a QCoro task starts at once and goes on after
// its handle is dropped, so this returns possibly before the credential store is written. Code
// that depends on the tokens being stored has to await waitForStoredTokens.
void UserController::storeUser()
{
    KeyValueStore &store = KeyValueStore::instance();
    const std::optional<UserBean> &user = user_.get();
    if (!user) {
        store.remove(QString::fromLatin1(kStorageKey));
        storeTokens(std::nullopt, std::nullopt);
        return;
    }
    nlohmann::ordered_json record = user->toJson();
    // The tokens are taken out of the JSON so that the key-value store holds the rest of the
    // record only.
    record.erase("access_token");
    record.erase("refresh_token");
    store.write(QString::fromLatin1(kStorageKey), std::move(record));
    storeTokens(user->accessToken, user->refreshToken);
}

// The tokens are taken by value because the coroutine can outlive the record they came from. The
// lock is held across both entries, so two overlapping calls cannot leave the access token of one
// beside the refresh token of the other. A none or empty token removes its entry, and a failure on
// the first entry skips the second.
QCoro::Task<> UserController::storeTokens(std::optional<QString> access, std::optional<QString> refresh)
{
    const AsyncMutex::Guard guard = co_await storing_.lock();
    try {
        CredentialStore &credentials = credentialStore();
        const std::pair<const char *, std::optional<QString>> entries[]
            = {{kAccessTokenKey, std::move(access)}, {kRefreshTokenKey, std::move(refresh)}};
        for (const auto &[key, value] : entries) {
            if (value && !value->isEmpty())
                co_await credentials.write(QString::fromLatin1(key), *value);
            else
                co_await credentials.remove(QString::fromLatin1(key));
        }
    } catch (const std::exception &error) {
        // The error names the store, never the secret.
        logError(QStringLiteral("storing the session's tokens"), error);
    }
}

QCoro::Task<> UserController::waitForStoredTokens()
{
    // Getting the lock means no token write holds it any more; the guard gives it back as soon as
    // the coroutine ends.
    const AsyncMutex::Guard guard = co_await storing_.lock();
}

QCoro::Task<> UserController::load()
{
    KeyValueStore &store = KeyValueStore::instance();
    const QString key = QString::fromLatin1(kStorageKey);
    if (!store.hasData(key)) {
        user_.set(std::nullopt);
        co_return;
    }
    const nlohmann::ordered_json stored = store.read(key);
    if (!stored.is_object()) {
        // The unusable value is removed as well, so the next load takes the branch for no data.
        logInfo(QStringLiteral("storage_user held no record; signed out"), kSessionLogTag);
        store.remove(key);
        user_.set(std::nullopt);
        co_return;
    }
    UserBean user = UserBean::fromJson(stored);
    // A key that holds JSON null counts as absent. One inline token is enough to skip the
    // credential store.
    const auto carries = [&](const char *name) {
        const auto found = stored.find(name);
        return found != stored.end() && !found->is_null();
    };
    // An older record kept its tokens inline: they are taken as they are and
    // move to the credential store when the record is stored again below.
    if (!carries("access_token") && !carries("refresh_token")) {
        try {
            CredentialStore &credentials = credentialStore();
            user.accessToken = co_await credentials.read(QString::fromLatin1(kAccessTokenKey));
            user.refreshToken = co_await credentials.read(QString::fromLatin1(kRefreshTokenKey));
        } catch (const std::exception &error) {
            logError(QStringLiteral("reading the session's tokens"), error);
        }
    }
    user_.replace(std::move(user));
}

// Swaps the tokens only while the record still holds the token the refresh started from. If two
// requests both start from A and the first stores B, the second finds B, drops its own pair and
// returns true, because a usable token is there. False means there is no user or no access token
// left to go on with.
bool UserController::replaceTokens(const QString &fromToken, const QString &access, const QString &refresh)
{
    std::optional<UserBean> user = user_.get();
    if (!user)
        return false;
    if (user->accessToken != fromToken)
        return user->accessToken && !user->accessToken->isEmpty();
    user->accessToken = access;
    user->refreshToken = refresh;
    user_.replace(std::move(user));
    return true;
}

void UserController::applyProfileSettings(const ProfileBean &profile)
{
    BookManager::instance().syncGetRootThemeWithProfile();
    const std::optional<PcSetting> &desktop = profile.ext_setting.pcSetting;
    SoundManager::instance().loadSound(desktop && desktop->audio ? *desktop->audio : QString());
    if (hooks_.applyProfile)
        hooks_.applyProfile();
}

// The user is stored before the profile and bind parts are read, and each part has its own
// handler, so a malformed one is logged and the login still succeeds. The application is rebuilt
// last, when the new profile is already in place.
QCoro::Task<bool> UserController::onLoginSuccess(nlohmann::ordered_json data)
{
    user_.replace(UserBean::fromJson(data));
    if (data.is_object()) {
        if (const auto profile = data.find("profile"); profile != data.end() && !profile->is_null()) {
            try {
                const ProfileBean held = hooks_.profile ? hooks_.profile() : ProfileBean::fresh();
                const ProfileBean signedIn = ProfileBean::fromServerJson(*profile, held);
                if (hooks_.setProfile)
                    hooks_.setProfile(signedIn);
                applyProfileSettings(signedIn);
            } catch (const std::exception &error) {
                logError(QStringLiteral("onLoginSuccess profile"), error);
            }
        }
        if (const auto bind = data.find("bind"); bind != data.end() && !bind->is_null()) {
            try {
                bindInfo_ = UserBindInfo::fromJson(*bind);
            } catch (const std::exception &error) {
                logError(QStringLiteral("onLoginSuccess bind"), error);
            }
        }
    }
    if (hooks_.rebuildApplication)
        hooks_.rebuildApplication();
    co_return true;
}

QCoro::Task<> UserController::logout(bool clear)
{
    user_.set(std::nullopt);
    bindInfo_.reset();
    // The refresh runs the storage rule even if no user was set before, so leftover tokens are
    // removed too.
    user_.refresh();
    if (hooks_.profile && hooks_.setProfile) {
        ProfileBean profile = hooks_.profile();
        profile.avatar.reset();
        profile.nickname.reset();
        hooks_.setProfile(std::move(profile));
    }
    KeyValueStore &store = KeyValueStore::instance();
    // A plain logout ends here: the database and the other stored settings stay, and only the
    // session and the profile's avatar and nickname are gone.
    if (!clear) {
        store.remove(QString::fromLatin1(kStorageKey));
        co_return;
    }
    // Taken before the cleaning below, since the key is built from the host and username in
    // settings that are about to be erased.
    const std::optional<QString> webDavKey = webDavCredentialKey();
    DB::instance().cleanDB();
    store.erase();
    // Every secret this application wrote goes with the data: the tokens
    // (removed by the storage rule above) and the WebDAV password.
    co_await waitForStoredTokens();
    if (webDavKey) {
        try {
            co_await credentialStore().remove(*webDavKey);
        } catch (const std::exception &error) {
            logError(QStringLiteral("logout webdav password"), error);
        }
    }
    if (hooks_.setProfile)
        hooks_.setProfile(ProfileBean::fromJson(nlohmann::ordered_json::object()));
    if (hooks_.resetCurrentBook)
        hooks_.resetCurrentBook();
    // Announced after the database, store and profile are reset, so listeners that read again find
    // the cleared state.
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    ChangeStream &changes = DB::instance().streamController();
    for (const char *table : {"cash", "bill_type", "bill_book", "member", "tag", "app_kv", "cash_group", "target_day"})
        changes.announce(QString::fromLatin1(table));
}

// The server is asked first, and a refusal leaves all local data as it was. After it agrees, a
// failing local logout is only logged, so the login page still opens and the result is true.
QCoro::Task<bool> UserController::logoff()
{
    const ResponseBean answer = co_await Apis::accountLogoff();
    if (!answer.success()) {
        showTipDialog(translate(QStringLiteral("提示")), answer.shownMessage());
        co_return false;
    }
    showToast(answer.shownMessage());
    try {
        co_await logout(true);
    } catch (const std::exception &error) {
        logError(QStringLiteral("logoff logout"), error);
    }
    if (hooks_.openLogin)
        hooks_.openLogin();
    co_return true;
}

QCoro::Task<bool> UserController::myProfile()
{
    if (!logined())
        co_return false;
    const ResponseBean answer = co_await Apis::getProfile();
    if (!answer.success() || !answer.data.is_object())
        co_return false;
    const ProfileBean held = hooks_.profile ? hooks_.profile() : ProfileBean::fresh();
    ProfileBean profile;
    try {
        // Keys the answer leaves out keep their local values.
        nlohmann::ordered_json merged = held.toJson();
        // The merge is by top-level key: held {a:1, b:2} with answer {b:3} gives {a:1, b:3}. A
        // nested object in the answer replaces the held one whole at this step, and a null
        // overwrites too.
        for (auto it = answer.data.begin(); it != answer.data.end(); ++it)
            merged[it.key()] = it.value();
        profile = ProfileBean::fromServerJson(merged, held);
    } catch (const std::exception &error) {
        logError(QStringLiteral("myProfile"), error);
        co_return false;
    }
    // An unchanged profile is not set again, but the theme, sound and apply steps below still run.
    if (!(profile == held) && hooks_.setProfile)
        hooks_.setProfile(profile);
    BookManager::instance().syncGetRootThemeWithProfile();
    const std::optional<PcSetting> &desktop = profile.ext_setting.pcSetting;
    SoundManager::instance().loadSound(desktop && desktop->audio ? *desktop->audio : QString());
    if (answer.data.contains("register_date")) {
        // The user is looked up again because a logout may have happened while the request was
        // awaited; then there is nothing to update.
        if (std::optional<UserBean> user = user_.get()) {
            // The date goes through a one-key record so that it is parsed just as at login; the
            // other fields of that temporary record are dropped, and the user keeps its id and
            // tokens.
            user->registerDate
                = UserBean::fromJson(nlohmann::ordered_json {{"register_date", answer.data["register_date"]}})
                      .registerDate;
            user_.replace(std::move(user));
        }
    }
    if (hooks_.applyProfile)
        hooks_.applyProfile();
    co_return true;
}

// Both end days count. With today 10 March and a first book of 8 March the result is 2 + 1 = 3; a
// registration on 1 March gives 9 + 1 = 10, and the larger wins. Distances are absolute, so a date
// ahead of today still gives at least 1.
int UserController::bookingkeepDays(const QDate &today, const QDate &firstBook, std::optional<QDate> registered)
{
    const int sinceBook = int(std::llabs(firstBook.daysTo(today))) + 1;
    if (!registered || !registered->isValid())
        return sinceBook;
    return std::max(sinceBook, int(std::llabs(registered->daysTo(today))) + 1);
}

int UserController::bookingkeepDays() const
{
    const QDate today = Clock::now().date();
    QDateTime firstBook = BookManager::instance().firstBookCreateTime();
    // With no valid creation time the book counts as made today, which gives 1 unless the
    // registration date gives more.
    if (!firstBook.isValid())
        firstBook = Clock::now();
    std::optional<QDate> registered;
    if (const std::optional<QDateTime> date = registerDate())
        registered = date->date();
    return bookingkeepDays(today, firstBook.date(), registered);
}
