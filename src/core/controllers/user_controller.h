#pragma once

#include "common/async_mutex.h"
#include "common/observable.h"
#include "core/beans/profile/profile_bean.h"
#include "core/beans/user_bean.h"
#include "core/beans/user_bind_info.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>

// The signed-in user for the whole process: the record of the sign-in (user
// id, tokens, staff flag, registration date) and the account's bindings.
// The record stays signed in across runs: "storage_user" in the device-local
// store holds it without its tokens, which live in the credential store.
class UserController : public QObject
{
public:
    static constexpr const char *kStorageKey = "storage_user";
    static constexpr const char *kAccessTokenKey = "user_access_token";
    static constexpr const char *kRefreshTokenKey = "user_refresh_token";

    // What the session needs of the application above it; installed at
    // start-up. A hook that is not installed is skipped.
    struct Hooks
    {
        // The profile the application holds, and replacing (publishing) it.
        std::function<ProfileBean()> profile;
        std::function<void(ProfileBean)> setProfile;
        // Applies the held profile's language and application lock.
        std::function<void()> applyProfile;
        std::function<void()> rebuildApplication;
        // Makes the default book (1) the current one.
        std::function<void()> resetCurrentBook;
        // Replaces the whole route stack with "/login".
        std::function<void()> openLogin;
    };

    static UserController &instance();

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Reads the stored record back (start-up, before the main window reads
    // it): the "storage_user" object with the tokens from the credential
    // store. Tokens still found in the object move to the credential store.
    // Anything else than an object is removed and reads as signed out.
    QCoro::Task<> load();

    // The current record; every change (and refresh) is stored.
    Observable<std::optional<UserBean>> &user() { return user_; }
    // The user id as its own value, 0 while nobody is signed in; it follows
    // `user` and is never set on its own.
    Observable<qint64> &uidObservable() { return uid_; }

    qint64 uid() const;
    std::optional<QString> token() const;
    bool logined() const { return uid() > 0; }
    bool isStaff() const;
    std::optional<UserBindInfo> bindInfo() const { return bindInfo_; }
    void setBindInfo(std::optional<UserBindInfo> info) { bindInfo_ = std::move(info); }
    // When the signed-in user registered, in local time; none when not known.
    std::optional<QDateTime> registerDate() const;

    // A refresh's new pair, taken only while the record still holds
    // `fromToken`; whether a token is usable afterwards.
    bool replaceTokens(const QString &fromToken, const QString &access, const QString &refresh);

    // Applies a successful sign-in's data: the record, the profile (theme,
    // sound, language, lock), the bindings; rebuilds the interface once.
    QCoro::Task<bool> onLoginSuccess(nlohmann::ordered_json data);
    // Signs out; `clear` also empties the database and the device-local store.
    QCoro::Task<> logout(bool clear);
    // Deletes the account on the server; true when it is gone.
    QCoro::Task<bool> logoff();
    // Refreshes the profile and the registration date from the server.
    QCoro::Task<bool> myProfile();

    // Completes once every token write asked for so far reached the store.
    QCoro::Task<> waitForStoredTokens();

    // Days of bookkeeping, today included: the larger of the whole days
    // since the default book was created and since the user registered,
    // each plus one.
    int bookingkeepDays() const;
    // The same reckoned for `today`, from the default book's date and the
    // registration date.
    static int bookingkeepDays(const QDate &today, const QDate &firstBook, std::optional<QDate> registered);

private:
    UserController();
    void storeUser();
    QCoro::Task<> storeTokens(std::optional<QString> access, std::optional<QString> refresh);
    void applyProfileSettings(const ProfileBean &profile);

    Observable<std::optional<UserBean>> user_;
    Observable<qint64> uid_ {0};
    std::optional<UserBindInfo> bindInfo_;
    Hooks hooks_;
    // Token writes reach the store in the order they were asked for.
    AsyncMutex storing_;
};
