/*
 * Exercises DataCenter and the parts reached through it: installation id, app lock, version check,
 * profile sync, current book, language code and background pictures. The usual path is to copy the
 * profile, change the copy, set it back, and then read the derived value from the center or the
 * raw value from KeyValueStore. The fixture sets the database path and opens the store first,
 * since the center's values are kept there. Network calls are replaced by coroutine lambdas that
 * count how often they run.
 */
#include "app/data_center.h"

#include "app/app_lock.h"
#include "app/profile_sync.h"
#include "app/version_check.h"

#include "common/app_locale.h"
#include "app/profile/app_lock_code_store.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "app/secure_application_controller.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"
#include "support/await_task.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Turns a coroutine into a plain call, so a test can use its result inside an EXPECT.
template<class T> T await(QCoro::Task<T> task)
{
    return awaitTask(std::move(task));
}

class DataCenterTest : public ::testing::Test
{
protected:
    // Runs before the first use of center() in a test, so the center finds an open store in the
    // application folder.
    void SetUp() override
    {
        DB::configureDesktopDatabasePath();
        KeyValueStore::instance().open(applicationFolderPath());
    }
    DataCenter &center() { return DataCenter::instance(); }
};

// Wraps the version section in the outer object that AppConfig::fromJson() parses, so a case only
// has to state the version fields.
AppConfig configWithVersion(const Json &version)
{
    return AppConfig::fromJson(Json {{"version", version}});
}

} // namespace

TEST_F(DataCenterTest, FirstInitializeMakesAnInstallationIdThatLaterRunsKeep)
{
    await(center().initialize());
    const QString id = center().localUuid();
    EXPECT_EQ(id.size(), 21);
    for (const QChar c : id)
        EXPECT_TRUE(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')) << int(c.unicode());
    // The id is stored as well as held in memory, which is what allows a later run to find it.
    EXPECT_EQ(KeyValueStore::instance().readString(QStringLiteral("key_local_uuid")), id);
    EXPECT_TRUE(center().isReady());
    EXPECT_EQ(documentsPath(), directories().applicationDocumentsPath());

    await(center().initialize());
    EXPECT_EQ(center().localUuid(), id);
    // The generator gives a new id on each call, so the equal ids above come from initialize()
    // keeping the existing one and not from a fixed result.
    EXPECT_NE(DataCenter::makeLocalUuid(), DataCenter::makeLocalUuid());
}

TEST_F(DataCenterTest, LockFollowsTheCodesAndBiometrics)
{
    center().lock().lockCodes();
    SecureApplicationController &controller = center().lock().secureController();
    EXPECT_FALSE(center().lock().hasSecure());
    EXPECT_FALSE(controller.secured());

    ASSERT_TRUE(center().lock().setPinCode(QStringLiteral("1234")));
    EXPECT_TRUE(center().lock().hasSecure());
    EXPECT_TRUE(controller.secured());
    // Locked on purpose, so that removing the code further down can be seen to release the lock
    // and not only the secured flag.
    controller.lock(true);
    EXPECT_TRUE(controller.locked());

    // The code never enters the profile, stored or sent.
    const std::string stored = KeyValueStore::instance().read(QStringLiteral("kStorageProfile")).dump();
    // Searches the whole serialized profile, so the code would be found under any field name.
    EXPECT_EQ(stored.find("1234"), std::string::npos);

    // An empty code removes the PIN. With no other lock method left, the controller must be
    // neither secured nor locked, or the user would face a lock that no code opens.
    center().lock().setPinCode(QString());
    EXPECT_FALSE(center().lock().hasSecure());
    EXPECT_FALSE(controller.secured());
    EXPECT_FALSE(controller.locked());

    // Biometrics alone are enough to count as secured, without a PIN.
    center().lock().setFaceIdEnable(true);
    EXPECT_TRUE(center().lock().hasSecure());
    EXPECT_TRUE(KeyValueStore::instance().readBool(QStringLiteral("kStorageFaceIdEnable")));
    center().lock().setFaceIdEnable(false);

    center().lock().setFaceIdAllowDevicePassword(false);
    // The refusal is stored as an explicit false. It only limits how biometrics may be bypassed,
    // so it does not secure the app by itself.
    EXPECT_EQ(KeyValueStore::instance().read(QStringLiteral("kStorageFaceIdDevicePasswordFallback")), false);
    EXPECT_FALSE(controller.secured());
}

TEST_F(DataCenterTest, StartupLockOnlyOncePerSignInAndNeverWithQuickBill)
{
    // A code is set first, so that quick_bill is the only thing holding back the lock in the first
    // half.
    center().lock().setPinCode(QStringLiteral("2580"));
    ProfileBean quick = center().profile().get();
    quick.quick_bill = true;
    center().profile().set(quick);
    center().lock().tryStartupSecureLockIfNeeded();
    EXPECT_FALSE(center().lock().startupLockApplied());

    quick.quick_bill = false;
    center().profile().set(quick);
    center().lock().tryStartupSecureLockIfNeeded();
    EXPECT_TRUE(center().lock().startupLockApplied());
    // The applied flag is set at once, but the controller may lock later, so the lock is polled
    // for.
    EXPECT_TRUE(processEventsUntil([&] { return center().lock().secureController().locked(); }));

    // Signing out clears the flag, so the startup lock can be applied again for the next sign-in.
    center().lock().handleSignedOut();
    EXPECT_FALSE(center().lock().startupLockApplied());
}

TEST_F(DataCenterTest, VersionCheckCountsOnlyAConfigurationThatArrived)
{
    int requests = 0;
    // Left empty it stands for a fetch that brought nothing. The lambda reads it by reference, so
    // each case changes the answer without installing a new fetcher.
    std::optional<AppConfig> answer;
    center().versionCheck().setConfigFetcher([&]() -> QCoro::Task<std::optional<AppConfig>> {
        ++requests;
        co_return answer;
    });

    // A failed fetch gives no value instead of false and leaves the check unmarked, so that being
    // offline is not taken for being up to date.
    EXPECT_FALSE(await(center().versionCheck().checkVersion()).has_value());
    EXPECT_FALSE(center().versionCheck().versionChecked());

    struct Case
    {
        Json version;
        bool update;
    };
    // has_update decides when present, whatever the version code: false with 999999 is no update,
    // true with 0 is one. Without it the code is compared: 0 gives no update and 999999 does.
    const Case cases[] = {
        {Json {{"has_update", false}, {"version_code", 999999}}, false},
        {Json {{"has_update", true}, {"version_code", 0}}, true},
        {Json {{"version_code", 0}}, false},
        {Json {{"version_code", 999999}}, true},
    };
    for (const Case &c : cases) {
        answer = configWithVersion(c.version);
        // Passing true forces a new request. Without it the first successful answer would be
        // returned for the remaining cases.
        EXPECT_EQ(await(center().versionCheck().checkVersion(true)), std::optional<bool>(c.update)) << c.version.dump();
        EXPECT_EQ(center().versionCheck().hasNewVersion().get(), c.update);
    }
    const int before = requests;
    // An unforced check after a success repeats the last result, here true from the fourth case,
    // and sends no request.
    EXPECT_EQ(await(center().versionCheck().checkVersion()), std::optional<bool>(true));
    EXPECT_EQ(requests, before);
}

TEST_F(DataCenterTest, ProfileSyncWhileSignedOutStoresAndSendsNothing)
{
    int sent = 0;
    // Counts the sends and reports success, so the signed-in part of the test can finish its sync.
    center().profileSync().setProfileSender([&](Json) -> QCoro::Task<std::pair<bool, QString>> {
        ++sent;
        co_return std::pair<bool, QString> {true, QString()};
    });
    ProfileBean profile = center().profile().get();
    profile.nickname = QStringLiteral("小栗");
    center().profile().set(profile);
    // Having nobody to sync for counts as success, not as an error, and the sender is not called.
    EXPECT_TRUE(await(center().profileSync().syncProfile()));
    EXPECT_EQ(sent, 0);
    // The change is still kept on the device while signed out.
    EXPECT_EQ(KeyValueStore::instance().read(QStringLiteral("kStorageProfile"))["nickname"], "小栗");

    // The same call with a user signed in does reach the sender, which shows that the zero above
    // came from the missing sign-in.
    signInForTest(7);
    EXPECT_TRUE(await(center().profileSync().syncProfile()));
    EXPECT_EQ(sent, 1);
    // Signs out again so that the user does not carry over into other tests.
    signInForTest(0);
}

TEST_F(DataCenterTest, RequestBodyCarriesAddedChangedAndWholeChangedSections)
{
    const Json base = Json::parse(R"({"nickname":"a","quick_bill":false,
        "app_setting":{"tintColor":1,"floatAdd":true},"bill_setting":{"x":1}})");
    const Json current = Json::parse(R"({"nickname":"b","quick_bill":false,"avatar":"http://x",
        "app_setting":{"tintColor":2,"floatAdd":true},"bill_setting":{"x":1}})");
    // nickname changed and avatar is new, so both are sent; quick_bill and bill_setting are equal
    // and left out. app_setting differs only in tintColor but goes out whole, floatAdd included.
    // cards is added although neither side has it. Json is ordered here, so the comparison also
    // covers the order of the keys.
    const Json body = ProfileSync::profileRequestBody(base, current);
    EXPECT_EQ(body, Json::parse(R"({"nickname":"b","avatar":"http://x",
        "app_setting":{"tintColor":2,"floatAdd":true},"cards":"[]"})"));
    // Against an empty base everything is sent.
    const Json whole = ProfileSync::profileRequestBody(Json::object(), current);
    // The five keys of current plus the added cards make six.
    EXPECT_EQ(whole.size(), current.size() + 1);
    EXPECT_EQ(whole["cards"], "[]");
}

TEST_F(DataCenterTest, BooksUploadLineAndPictures)
{
    center().currentBookId().set(0);
    // With 0 selected, currentLocalBook() falls back to book 1, while currentLocalBookOrAll()
    // passes the 0 on as all books.
    EXPECT_EQ(center().currentLocalBook(), 1);
    EXPECT_EQ(center().currentLocalBookOrAll(), 0);
    BillBookBean daily;
    daily.bid = 1;
    BillBookBean shared;
    shared.bid = 5;
    shared.sBid = QStringLiteral("s-5");
    // The list must be in place before book 5 is selected, because the center needs its entry to
    // see that it has an sBid.
    BookManager::instance().setBookListForTest({daily, shared});
    center().currentBookId().set(5);
    // Book 5 has an sBid and so is not a local book; both getters answer with book 1. The stored
    // last book is still the 5 that was selected.
    EXPECT_EQ(center().currentLocalBook(), 1);
    EXPECT_EQ(center().currentLocalBookOrAll(), 1);
    EXPECT_EQ(KeyValueStore::instance().read(QStringLiteral("kStorageLastBookId")), 5);

    center().setUploadOverseas(true);
    EXPECT_TRUE(KeyValueStore::instance().readBool(QStringLiteral("key_upload_user_overseas_manual_v1")));
    // No value removes the key instead of storing false, so a missing manual choice stays distinct
    // from a manual no.
    center().setUploadOverseas(std::nullopt);
    EXPECT_FALSE(KeyValueStore::instance().hasData(QStringLiteral("key_upload_user_overseas_manual_v1")));

    // A web address without the secure scheme is looked up as a file, not found,
    // and the tinted built-in picture shows.
    ProfileBean profile = center().profile().get();
    BackgroundConfig config;
    config.bg = QStringLiteral("http://example.invalid/a.png");
    profile.ext_setting.cashBackgroudConfig = config;
    center().profile().set(profile);
    const BackgroundPicture picture = center().cashDecorationImage();
    EXPECT_EQ(picture.source, BackgroundPicture::Source::asset);
    EXPECT_EQ(picture.location, QStringLiteral("assets/images/daily.jpg"));
    EXPECT_TRUE(picture.tintFilter.has_value());
    EXPECT_EQ(center().savingBankColor(), QColor(Qt::white));
}

TEST_F(DataCenterTest, LanguageCodeComesFromTheSettingOrTheCurrentLocale)
{
    // No locale applied yet: the fallback.
    EXPECT_EQ(center().languageCode(), QStringLiteral("zh_CN"));

    ProfileBean profile = center().profile().get();
    profile.app_setting.language = QStringLiteral("en_US");
    center().profile().set(profile);
    // The profile's setting is returned with its region, unlike a code taken from the locale.
    EXPECT_EQ(center().languageCode(), QStringLiteral("en_US"));
}

TEST_F(DataCenterTest, LanguageCodeOfALocaleWithoutSettingIsItsLanguage)
{
    applyLocale(AppLocale {QStringLiteral("zh"), QStringLiteral("TW")});
    // Only the language part of the locale is used: zh with TW gives zh.
    EXPECT_EQ(center().languageCode(), QStringLiteral("zh"));
}

TEST_F(DataCenterTest, LanguageCodeOfTheLocaleOfNoLanguageIsTheFallback)
{
    // What an empty setting installs on a system of the POSIX locale: dates
    // follow the texts' language.
    applyLocale(AppLocale {QStringLiteral("C"), QString()});
    EXPECT_EQ(center().languageCode(), QStringLiteral("zh_CN"));
    ProfileBean profile = center().profile().get();
    profile.app_setting.language = QString();
    center().profile().set(profile);
    // A language explicitly set to an empty string counts as no setting, so the result is the same
    // fallback as before.
    EXPECT_EQ(center().languageCode(), QStringLiteral("zh_CN"));
}

TEST_F(DataCenterTest, LanguageCodeOfARetiredLanguageIsItsCurrentCode)
{
    applyLocale(AppLocale {QStringLiteral("iw"), QStringLiteral("IL")});
    // iw is the retired code for Hebrew; the current one is he.
    EXPECT_EQ(center().languageCode(), QStringLiteral("he"));
}

TEST_F(DataCenterTest, LocalBackgroundPicturesResolveOnlyInsideThePictureStore)
{
    await(center().initialize());
    const QDir documents(directories().applicationDocumentsPath());
    const QString inside = documents.filePath(QStringLiteral(".images/bg.jpg"));
    const QString outside = documents.filePath(QStringLiteral("outside.jpg"));
    // Both files really exist, so a refusal further down is due to where the file lies and not to
    // its absence.
    for (const QString &path : {inside, outside}) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("picture");
    }
    // Taken after the files are written, because canonicalFilePath() returns an empty string for a
    // path that does not exist.
    const QString canonicalInside = QFileInfo(inside).canonicalFilePath();

    ProfileBean profile = center().profile().get();
    BackgroundConfig config;
    config.bg = QStringLiteral("file:.images/bg.jpg");
    profile.ext_setting.cashBackgroudConfig = config;
    center().profile().set(profile);
    BackgroundPicture picture = center().cashDecorationImage();
    EXPECT_EQ(picture.source, BackgroundPicture::Source::file);
    EXPECT_EQ(picture.location, canonicalInside);

    // Starts with the store's folder name but resolves to outside.jpg beside it. A check of the
    // prefix alone would let it through, so the path has to be resolved before it is compared.
    config.bg = QStringLiteral("file:.images/../outside.jpg");
    profile.ext_setting.cashBackgroudConfig = config;
    center().profile().set(profile);
    picture = center().cashDecorationImage();
    EXPECT_EQ(picture.source, BackgroundPicture::Source::asset);
    EXPECT_EQ(picture.location, QStringLiteral("assets/images/daily.jpg"));

    // This picture comes from its own key in the store and not from the profile, but follows the
    // same rule.
    KeyValueStore::instance().write(QStringLiteral("saving_bank_photo"), "file:.images/bg.jpg");
    picture = center().savingBankBg();
    EXPECT_EQ(picture.source, BackgroundPicture::Source::file);
    EXPECT_EQ(picture.location, canonicalInside);

    // Names the existing file outside the folder directly. The fallback here is the saving bank's
    // own built-in picture, not the one used for cash.
    KeyValueStore::instance().write(QStringLiteral("saving_bank_photo"), "file:outside.jpg");
    picture = center().savingBankBg();
    EXPECT_EQ(picture.source, BackgroundPicture::Source::asset);
    EXPECT_EQ(picture.location, QStringLiteral("assets/images/saving_bank_bg.jpg"));
}
