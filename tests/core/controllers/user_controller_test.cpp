/*
 * Tests the count of bookkeeping days as a plain calculation, then the user session from sign-in
 * to account deletion. The session tests run against a fake server and the test's own key-value
 * and credential stores, while hooks stand in for the application and write into fixture fields.
 * The session's record and its tokens live in separate stores, and the token writes may finish
 * later than the call that caused them, so tests wait for them before reading. The controller is a
 * singleton that outlives each fixture, so teardown has to detach everything that points back into
 * it.
 */
#include "core/controllers/user_controller.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/http_controller.h"
#include "core/managers/kv_manager.h"
#include "platform/credential_store.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_database.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

struct DaysCase
{
    const char *name;
    QDate firstBook;
    // Empty means that no date was sent, an invalid QDate that one was sent but could not be read.
    // Both have to lead to counting from the book alone.
    std::optional<QDate> registered;
    int expected;
};

TEST(UserController, BookkeepingDaysCountTodayAndTakeTheEarlierStart)
{
    // A fixed day in place of the system date, so the expected counts never change.
    const QDate today(2026, 12, 16);
    const DaysCase cases[] = {
        {"book made today, registered today", today, today, 1},
        {"book made today, registered 100 days ago", today, today.addDays(-100), 101},
        {"book older than the registration", today.addDays(-30), today.addDays(-5), 31},
        {"no registration date: the book alone", today.addDays(-9), std::nullopt, 10},
        {"an unreadable registration date counts as none", today.addDays(-9), QDate(), 10},
        // A clock set back before the book's day still counts whole days.
        {"book dated after today", today.addDays(3), std::nullopt, 4},
    };
    for (const DaysCase &test : cases) {
        SCOPED_TRACE(test.name);
        // The count is the distance in days from the earlier start to today, plus one for today
        // itself: a registration 100 days ago gives 101. The distance has no sign, so a book dated
        // three days ahead gives 4.
        EXPECT_EQ(UserController::bookingkeepDays(today, test.firstBook, test.registered), test.expected);
    }
}

} // namespace

namespace {

using Json = nlohmann::ordered_json;

// Reads a secret directly from the credential store, so a test sees what was saved there and not
// what the controller holds in memory. Empty means nothing is stored under the key.
std::optional<QString> storedSecret(const char *key)
{
    return awaitTask(credentialStore().read(QString::fromLatin1(key)));
}

// The session over the test's own stores, with the application's part
// played by recorded hooks.
class UserSessionTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        // The hooks record calls instead of acting on them. setProfile also replaces the fixture's
        // profile, which the profile hook hands back, so the controller reads its own changes as
        // it would in the application.
        UserController::Hooks hooks;
        hooks.profile = [this] { return profile; };
        hooks.setProfile = [this](ProfileBean changed) {
            profile = std::move(changed);
            ++profileChanges;
        };
        hooks.applyProfile = [this] { ++profileApplied; };
        hooks.rebuildApplication = [this] { ++rebuilds; };
        hooks.resetCurrentBook = [this] { bookReset = true; };
        hooks.openLogin = [this] { ++loginOpened; };
        users.setHooks(std::move(hooks));
    }
    void TearDown() override
    {
        // Hooks and presenters refer to members of this fixture, while the objects holding them
        // live on. They are cleared before the members are destroyed, as a later call would
        // otherwise reach freed memory.
        users.setHooks({});
        setTipDialogPresenter({});
        setToastPresenter(nullptr);
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        FreshDatabaseTest::TearDown();
    }

    // Returns the session record as raw JSON, which lets a test check exactly which keys were
    // written.
    Json storedRecord() const
    {
        return KeyValueStore::instance().read(QString::fromLatin1(UserController::kStorageKey));
    }

    UserController &users = UserController::instance();
    FakeServer server;
    RecordingToasts toasts;
    ProfileBean profile = ProfileBean::fresh();
    int profileChanges = 0;
    int profileApplied = 0;
    int rebuilds = 0;
    int loginOpened = 0;
    bool bookReset = false;
};

TEST_F(UserSessionTest, ASignInIsStoredWithItsTokensInTheCredentialStore)
{
    const Json data {{"uid", 12},
                     {"access_token", "access-12"},
                     {"refresh_token", "refresh-12"},
                     {"register_date", 1700000000000},
                     {"is_staff", true},
                     {"profile", {{"nickname", "小栗"}}},
                     {"bind", {{"mobile", "138"}, {"password", true}}}};
    EXPECT_TRUE(awaitTask(users.onLoginSuccess(data)));
    // onLoginSuccess() can return before the tokens are written, so reading the credential store
    // without this wait could find nothing yet.
    awaitTask(users.waitForStoredTokens());
    EXPECT_TRUE(users.logined());
    EXPECT_EQ(users.uid(), 12);
    EXPECT_TRUE(users.isStaff());
    EXPECT_EQ(users.registerDate(), QDateTime::fromMSecsSinceEpoch(1700000000000));
    // Compares the whole object: besides uid, staff flag and registration date nothing may be kept
    // here, above all no token. Profile and bindings from the answer go elsewhere.
    EXPECT_EQ(storedRecord(), (Json {{"uid", 12}, {"is_staff", true}, {"register_date", 1700000000000}}));
    EXPECT_EQ(storedSecret(UserController::kAccessTokenKey), QStringLiteral("access-12"));
    EXPECT_EQ(storedSecret(UserController::kRefreshTokenKey), QStringLiteral("refresh-12"));
    EXPECT_EQ(profile.nickname, QStringLiteral("小栗"));
    EXPECT_EQ(profileApplied, 1);
    EXPECT_EQ(rebuilds, 1) << "one rebuild";
    ASSERT_TRUE(users.bindInfo().has_value());
    EXPECT_EQ(users.bindInfo()->mobile, QStringLiteral("138"));

    // The next run reads it back from the same stores.
    users.user().set(std::nullopt);
    // Clearing the user also clears the stored tokens. This has to finish first, or a late removal
    // could delete what the following load stores.
    awaitTask(users.waitForStoredTokens());
    // The complete sign-in answer plays a record from before the tokens had a store of their own.
    // Loading it has to move both tokens over and write the record back without them.
    KeyValueStore::instance().write(QString::fromLatin1(UserController::kStorageKey), data);
    KeyValueStore::instance().write(QStringLiteral("unrelated"), 1);
    awaitTask(users.load());
    awaitTask(users.waitForStoredTokens());
    EXPECT_EQ(users.uid(), 12);
    EXPECT_EQ(users.token(), QStringLiteral("access-12"));
    EXPECT_FALSE(storedRecord().contains("access_token")) << "an old record's tokens move out";
    EXPECT_EQ(storedSecret(UserController::kRefreshTokenKey), QStringLiteral("refresh-12"));

    users.user().set(std::nullopt);
    awaitTask(users.waitForStoredTokens());
    KeyValueStore::instance().write(QString::fromLatin1(UserController::kStorageKey), Json {{"uid", 12}});
    // The record now holds no token and the store holds one the controller has not seen, so the
    // value read after loading can come from nowhere else.
    awaitTask(credentialStore().write(QString::fromLatin1(UserController::kAccessTokenKey), QStringLiteral("kept")));
    awaitTask(users.load());
    EXPECT_EQ(users.token(), QStringLiteral("kept")) << "tokens come from the credential store";
}

TEST_F(UserSessionTest, StoredRecordsThatAreNoUserReadAsSignedOut)
{
    const struct
    {
        const char *name;
        Json stored;
        qint64 uid;
        // Whether the key still exists after loading. Values that are not objects are removed,
        // while an object stays even if it has no usable uid.
        bool kept;
    } cases[] = {
        {"a text", Json("abc"), 0, false},
        {"a list", Json::array({1}), 0, false},
        {"uid as text", Json {{"uid", "12"}}, 0, true},
        {"missing keys", Json::object(), 0, true},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        KeyValueStore::instance().write(QString::fromLatin1(UserController::kStorageKey), testCase.stored);
        awaitTask(users.load());
        // A uid sent as text is not converted: "12" reads as 0, and 0 means signed out.
        EXPECT_EQ(users.uid(), testCase.uid);
        EXPECT_FALSE(users.logined());
        EXPECT_FALSE(users.isStaff());
        EXPECT_EQ(KeyValueStore::instance().hasData(QString::fromLatin1(UserController::kStorageKey)), testCase.kept);
    }
    // A text uid of a sign-in answer is stored, but nobody is signed in.
    awaitTask(users.onLoginSuccess(Json {{"uid", "12"}, {"access_token", "a"}}));
    EXPECT_FALSE(users.logined());
    EXPECT_TRUE(storedRecord().is_object());
    // Staff no longer once signed out.
    awaitTask(users.onLoginSuccess(Json {{"uid", 3}, {"is_staff", true}}));
    EXPECT_TRUE(users.isStaff());
    awaitTask(users.logout(false));
    EXPECT_FALSE(users.isStaff());
}

// Signs out twice: first with false, which ends the session but leaves data and settings, then
// with true, which also wipes the local database, the preferences and the stored secrets.
TEST_F(UserSessionTest, SignOutKeepsOrWipesTheLocalData)
{
    SqlConnection &sql = DB::instance().sql();
    sql.execute(QStringLiteral("INSERT INTO app_kv (\"key\", value) VALUES ('mine', 'kept')"));
    const auto count = [&](const char *key) {
        return sql.rawQuery(QStringLiteral("SELECT value FROM app_kv WHERE \"key\" = ?1"), {QString::fromLatin1(key)})
            .size();
    };
    KeyValueStore::instance().write(QStringLiteral("preference"), true);
    profile.nickname = QStringLiteral("小栗");
    profile.avatar = QStringLiteral("https://a/b.png");
    profile.auto_backup = true;
    signInForTest(5);
    users.setBindInfo(UserBindInfo {});

    awaitTask(users.logout(false));
    awaitTask(users.waitForStoredTokens());
    EXPECT_FALSE(users.logined());
    EXPECT_FALSE(users.bindInfo().has_value());
    // Nickname and avatar belong to the person and are cleared, while a setting such as
    // auto_backup belongs to the device and stays.
    EXPECT_FALSE(profile.nickname.has_value());
    EXPECT_FALSE(profile.avatar.has_value());
    EXPECT_TRUE(profile.auto_backup) << "settings stay";
    EXPECT_EQ(count("mine"), 1) << "data stays";
    EXPECT_TRUE(KeyValueStore::instance().readBool(QStringLiteral("preference")));
    EXPECT_FALSE(KeyValueStore::instance().hasData(QString::fromLatin1(UserController::kStorageKey)));
    EXPECT_FALSE(storedSecret(UserController::kAccessTokenKey).has_value());
    EXPECT_FALSE(bookReset);

    // The WebDAV password this application keeps goes with a wipe.
    const QString webDav = QStringLiteral(R"({"host":"https://dav.example/","username":"u","password":"secret"})");
    ASSERT_TRUE(awaitTask(KVManager::instance().write(QString::fromLatin1(KVManager::kWebDavConfigKey), webDav)));
    const QString webDavKey
        = KVManager::webDavCredentialKey(QStringLiteral("https://dav.example/"), QStringLiteral("u"));
    // The password was split off into the credential store when the configuration was written.
    // Checking this first makes its absence after the wipe meaningful.
    ASSERT_EQ(awaitTask(credentialStore().read(webDavKey)), QStringLiteral("secret"));
    signInForTest(5);
    QStringList announced;
    QObject context;
    // Connected after the setup, so the writes above do not appear in the list.
    QObject::connect(&DB::instance().streamController(), &ChangeStream::tableChanged, &context,
                     [&](const QString &table) { announced.append(table); });
    QList<BillChange> bills;
    AppEventBus::instance().listen<EventBill>(&context, [&](const EventBill &event) { bills.append(event.kind); });
    awaitTask(users.logout(true));
    drainEvents();
    EXPECT_EQ(count("mine"), 0);
    EXPECT_FALSE(KeyValueStore::instance().hasData(QStringLiteral("preference")));
    EXPECT_FALSE(awaitTask(credentialStore().read(webDavKey)).has_value());
    EXPECT_FALSE(storedSecret(UserController::kAccessTokenKey).has_value());
    EXPECT_FALSE(storedSecret(UserController::kRefreshTokenKey).has_value());
    EXPECT_TRUE(bookReset);
    // After a wipe the profile equals one read from an empty object, so auto_backup, which the
    // plain sign-out kept, is gone as well.
    EXPECT_EQ(profile, ProfileBean::fromJson(Json::object()));
    EXPECT_TRUE(bills.contains(BillChange::broad));
    const QStringList order {QStringLiteral("cash"),       QStringLiteral("bill_type"), QStringLiteral("bill_book"),
                             QStringLiteral("member"),     QStringLiteral("tag"),       QStringLiteral("app_kv"),
                             QStringLiteral("cash_group"), QStringLiteral("target_day")};
    // Other tables may be announced earlier, so just the last eight are compared, in order. This
    // ASSERT keeps the start position passed to mid() from being negative.
    ASSERT_GE(announced.size(), order.size());
    EXPECT_EQ(announced.mid(announced.size() - order.size()), order);
}

TEST_F(UserSessionTest, DeletingTheAccountSignsOutOnlyWhenTheServerAgrees)
{
    QStringList tips;
    // Takes the place of the dialog and returns at once, so logoff() does not wait for somebody to
    // close it. Title and text are joined to be compared as one string.
    setTipDialogPresenter([&](const QString &title, const QString &message) -> QCoro::Task<> {
        tips.append(title + QLatin1Char('|') + message);
        co_return;
    });
    server.replyEnvelope(QStringLiteral("DELETE"), QStringLiteral("/users/account_logoff"), QStringLiteral("fail"),
                         nullptr, QStringLiteral("有未结清的账本"));
    signInForTest(5);
    // A refusal leaves the user signed in and shows the server's message as a tip; the login page
    // is not opened.
    EXPECT_FALSE(awaitTask(users.logoff()));
    EXPECT_TRUE(users.logined());
    EXPECT_EQ(tips, QStringList {QStringLiteral("提示|有未结清的账本")});
    EXPECT_EQ(loginOpened, 0);

    server.replyEnvelope(QStringLiteral("DELETE"), QStringLiteral("/users/account_logoff"), QStringLiteral("ok"),
                         nullptr, QStringLiteral("账号已注销"));
    EXPECT_TRUE(awaitTask(users.logoff()));
    EXPECT_FALSE(users.logined());
    EXPECT_TRUE(bookReset) << "a deleted account leaves a fresh application";
    EXPECT_EQ(loginOpened, 1);
    // The message of a successful deletion goes to a toast, unlike the refusal, which was shown in
    // the dialog.
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("账号已注销")));
}

TEST_F(UserSessionTest, TheProfileRefreshMergesAndKeepsTheRegistrationDateItWasNotSent)
{
    EXPECT_FALSE(awaitTask(users.myProfile())) << "signed out: no call";
    // Without a user the call returns false before any request reaches the server.
    EXPECT_TRUE(server.requests().isEmpty());

    signInForTest(5);
    std::optional<UserBean> user = users.user().get();
    user->registerDate = QDateTime::fromMSecsSinceEpoch(1600000000000);
    users.user().set(user);
    profile.nickname = QStringLiteral("本地");
    profile.auto_backup = true;
    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/users/profile"), QStringLiteral("ok"),
                         Json {{"nickname", "服务器"}});
    // Counts writes of the session record. The connection is made after the user was set above, so
    // that write is not included.
    int stored = 0;
    QObject context;
    QObject::connect(&KeyValueStore::instance(), &KeyValueStore::keyChanged, &context, [&](const QString &key) {
        if (key == QLatin1String(UserController::kStorageKey))
            ++stored;
    });
    EXPECT_TRUE(awaitTask(users.myProfile()));
    EXPECT_EQ(profile.nickname, QStringLiteral("服务器"));
    EXPECT_TRUE(profile.auto_backup) << "keys the answer lacks keep their values";
    EXPECT_EQ(users.registerDate(), QDateTime::fromMSecsSinceEpoch(1600000000000));
    // The answer brought a nickname but no registration date, so nothing in the session record
    // changed and it must not be written again.
    EXPECT_EQ(stored, 0) << "the record is not stored again";

    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/users/profile"), QStringLiteral("ok"),
                         Json {{"register_date", "2024-03-01T08:00:00Z"}});
    EXPECT_TRUE(awaitTask(users.myProfile()));
    // The date arrives as ISO text here and as milliseconds at sign-in; both are understood. The
    // comparison is made in UTC, so it does not depend on the machine's zone.
    EXPECT_EQ(users.registerDate()->toUTC(), QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC));
    // A new registration date does change the record, which is then stored with the date in
    // milliseconds, as after a sign-in.
    EXPECT_EQ(storedRecord()["register_date"], users.registerDate()->toMSecsSinceEpoch());

    server.replyEnvelope(QStringLiteral("GET"), QStringLiteral("/users/profile"), QStringLiteral("fail"));
    profileChanges = 0;
    EXPECT_FALSE(awaitTask(users.myProfile()));
    // A failed answer must not reach the setProfile hook, so the profile on the device stays as it
    // was.
    EXPECT_EQ(profileChanges, 0);
}

} // namespace
