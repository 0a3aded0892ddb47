/*
 * Pins the JSON form of the user bean in both directions. One test reads small objects through
 * fromJson and expects missing, null or mistyped values to leave the field at its default; the
 * other writes a filled bean with toJson and expects fromJson to give back an equal one.
 */
#include "core/beans/user_bean.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

TEST(UserBeanTest, ReadsEachKeyAsTheServerSendsIt)
{
    const QDateTime instant = QDateTime::fromString(QStringLiteral("2024-03-05T06:07:08.009Z"), Qt::ISODateWithMs);
    struct Case
    {
        const char *name;
        Json json;
        qint64 uid;
        bool isStaff;
        std::optional<QDateTime> registerDate;
    };
    // A row lists just the keys it is about, so the remaining expectations also pin the defaults:
    // uid 0, not staff, no date.
    const Case cases[] = {
        {"no uid", Json::object(), 0, false, std::nullopt},
        {"uid as text", {{"uid", "42"}}, 0, false, std::nullopt},
        {"uid null, staff null", {{"uid", nullptr}, {"is_staff", nullptr}}, 0, false, std::nullopt},
        {"uid and staff", {{"uid", 42}, {"is_staff", true}}, 42, true, std::nullopt},
        {"date as ISO text", {{"register_date", "2024-03-05T06:07:08.009Z"}}, 0, false, instant},
        {"date as milliseconds", {{"register_date", instant.toMSecsSinceEpoch()}}, 0, false, instant},
        {"unparsable date", {{"register_date", "yesterday"}}, 0, false, std::nullopt},
        {"date of another kind", {{"register_date", true}}, 0, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const UserBean user = UserBean::fromJson(c.json);
        EXPECT_EQ(user.uid, c.uid);
        EXPECT_EQ(user.isStaff, c.isStaff);
        EXPECT_EQ(user.registerDate.has_value(), c.registerDate.has_value());
        // A failed EXPECT_EQ does not stop the test, so both optionals are checked before they are
        // dereferenced. Comparing milliseconds ignores how the two dates are represented.
        if (user.registerDate && c.registerDate)
            EXPECT_EQ(user.registerDate->toMSecsSinceEpoch(), c.registerDate->toMSecsSinceEpoch());
        EXPECT_EQ(user.accessToken, std::nullopt);
    }
}

TEST(UserBeanTest, WritesMillisecondsAndReadsBackEqual)
{
    UserBean user;
    user.uid = 7;
    user.accessToken = QStringLiteral("a");
    user.refreshToken = QStringLiteral("r");
    user.isStaff = true;
    user.registerDate = QDateTime::fromMSecsSinceEpoch(-1500); // before 1970
    const Json json = user.toJson();
    EXPECT_EQ(json.at("register_date"), -1500);
    EXPECT_EQ(json.at("access_token"), "a");
    EXPECT_EQ(UserBean::fromJson(json), user);

    user.registerDate.reset();
    user.refreshToken.reset();
    // An empty optional is written as a null value, not left out; at() would throw on a missing
    // key.
    EXPECT_TRUE(user.toJson().at("register_date").is_null());
    EXPECT_EQ(UserBean::fromJson(user.toJson()), user);
}
