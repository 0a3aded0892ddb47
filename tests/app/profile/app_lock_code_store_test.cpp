/*
 * Checks that a PIN and a gesture can be set, verified and cleared independently, and that neither
 * code ends up readable in the saved store or in the profile sent out. The tests build
 * AppLockCodeStore objects over one shared KeyValueStore, which the fixture opens and erases
 * before each test. Codes go in through the setters or are adopted from profile JSON; what is
 * stored is then seen through the verify calls, the raw hash string or the bytes of the saved
 * file.
 */
#include "app/profile/app_lock_code_store.h"

#include "core/beans/profile/profile_bean.h"
#include "platform/key_value_store.h"
#include "platform/standard_directories.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {
// The cheapest cost libsodium allows keeps the tests fast; the stored hash
// records its own cost, so verification needs nothing else.
AppLockCodeStore::HashCost cheapCost()
{
    return {1, 8192};
}

class AppLockCodeStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_ = QDir::homePath() + QStringLiteral("/kv");
        QDir().mkpath(folder_);
        store().open(folder_);
        // The store is one instance for the whole process, so codes set by one test would still
        // lock the next one. The first test depends on starting with no code at all.
        store().erase();
    }

    static KeyValueStore &store() { return KeyValueStore::instance(); }

    QByteArray savedFile() const
    {
        // Saving first brings the file up to date with the values written so far; without it the
        // bytes read could lack the profile under test.
        store().save();
        QFile file(folder_ + u'/' + QString::fromLatin1(KeyValueStore::kDataFileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString folder_;
};
} // namespace

TEST_F(AppLockCodeStoreTest, SetVerifyAndClearEachCode)
{
    AppLockCodeStore codes(store(), cheapCost());
    EXPECT_FALSE(codes.isLockOn());
    EXPECT_FALSE(codes.verifyPin(QStringLiteral("1234")));

    ASSERT_TRUE(codes.setPin(QStringLiteral("1234")));
    EXPECT_TRUE(codes.hasPin());
    EXPECT_FALSE(codes.hasGesture());
    EXPECT_TRUE(codes.isLockOn());
    EXPECT_TRUE(codes.verifyPin(QStringLiteral("1234")));
    EXPECT_FALSE(codes.verifyPin(QStringLiteral("1235")));
    EXPECT_FALSE(codes.verifyPin(QString()));
    // The PIN's digits are tried as a gesture while no gesture is set, which shows that the two
    // codes are kept apart.
    EXPECT_FALSE(codes.verifyGesture(QStringLiteral("1234")));

    ASSERT_TRUE(codes.setGesture(QStringLiteral("0-4-8-7")));
    EXPECT_TRUE(codes.verifyGesture(QStringLiteral("0-4-8-7")));
    // Clearing the PIN leaves the gesture in place, so the lock stays on until that is gone too.
    codes.clearPin();
    EXPECT_FALSE(codes.hasPin());
    EXPECT_FALSE(codes.verifyPin(QStringLiteral("1234")));
    EXPECT_TRUE(codes.isLockOn());
    // Setting an empty code counts as success and removes the code, just as clearing it does.
    ASSERT_TRUE(codes.setGesture(QString()));
    EXPECT_FALSE(codes.isLockOn());
}

TEST_F(AppLockCodeStoreTest, SameCodeHashesDifferentlyAndTheDefaultCostVerifies)
{
    AppLockCodeStore codes(store());
    ASSERT_TRUE(codes.setPin(QStringLiteral("246810")));
    const QString first = store().readString(QStringLiteral("kStorageAppLockPinHash"));
    EXPECT_TRUE(first.startsWith(QStringLiteral("$argon2id$")));
    ASSERT_TRUE(codes.setPin(QStringLiteral("246810")));
    // Argon2id hashes carry a random salt, so the same digits give another string each time. Codes
    // can therefore be checked only by verifying, not by comparing stored strings.
    EXPECT_NE(store().readString(QStringLiteral("kStorageAppLockPinHash")), first);
    EXPECT_TRUE(AppLockCodeStore(store(), cheapCost()).verifyPin(QStringLiteral("246810")));
}

TEST_F(AppLockCodeStoreTest, CodesNeverAppearInTheStoredOrSentProfile)
{
    AppLockCodeStore codes(store(), cheapCost());
    ASSERT_TRUE(codes.setPin(QStringLiteral("97531")));
    ASSERT_TRUE(codes.setGesture(QStringLiteral("86420")));

    // A server copy that still carries lock codes, written back the way the
    // owner of the profile stores and sends it.
    const Json server = Json::parse(R"({"ext_setting": {"pinCode": "11111", "gestureCode": "22222",
                                          "pcSetting": {"pinCode": "", "gestureCode": null, "audio": "coin"}}})");
    const ProfileBean profile = ProfileBean::fromServerJson(server, ProfileBean::fresh());
    const Json sent = profile.toJson();
    store().write(QStringLiteral("kStorageProfile"), sent);

    const QByteArray file = savedFile();
    // savedFile() returns an empty array when the file cannot be opened, and an empty array
    // contains no secret, so the loop below would pass without having checked anything.
    ASSERT_FALSE(file.isEmpty());
    for (const char *secret : {"97531", "86420", "11111", "22222", "pinCode", "gestureCode"}) {
        EXPECT_FALSE(file.contains(secret)) << secret;
        EXPECT_EQ(sent.dump().find(secret), std::string::npos) << secret;
    }
    // The server's empty and null codes did not clear the local lock.
    EXPECT_TRUE(codes.verifyPin(QStringLiteral("97531")));
    EXPECT_TRUE(codes.verifyGesture(QStringLiteral("86420")));
}

TEST_F(AppLockCodeStoreTest, AdoptsCodesOfAnOlderStoredProfile)
{
    AppLockCodeStore codes(store(), cheapCost());
    const Json older = Json::parse(R"({"ext_setting": {"pcSetting": {"pinCode": "4321", "audio": "coin"}}})");
    EXPECT_TRUE(codes.adoptStoredProfileCodes(older));
    EXPECT_TRUE(codes.verifyPin(QStringLiteral("4321")));
    EXPECT_FALSE(codes.hasGesture());

    const Json textForm = Json {{"ext_setting", {{"pcSetting", R"({"gestureCode":"0125","pinCode":"9999"})"}}}};
    // pcSetting may also be JSON held in a string. The call returns true because the gesture 0125
    // is new, although the PIN 9999 beside it is passed over.
    EXPECT_TRUE(codes.adoptStoredProfileCodes(textForm));
    EXPECT_TRUE(codes.verifyGesture(QStringLiteral("0125")));
    // A code already set here is not replaced by an older copy.
    EXPECT_TRUE(codes.verifyPin(QStringLiteral("4321")));

    // Nothing is adopted from a missing section, a section of the wrong type, text that is not
    // JSON, or a code given as a number.
    for (const char *text : {R"({})", R"({"ext_setting": 1})", R"({"ext_setting": {"pcSetting": "bad"}})",
                             R"({"ext_setting": {"pcSetting": {"pinCode": 12}}})"})
        EXPECT_FALSE(codes.adoptStoredProfileCodes(Json::parse(text))) << text;
    EXPECT_EQ(ProfileBean::fromJson(older).toJson().dump().find("4321"), std::string::npos);
}
