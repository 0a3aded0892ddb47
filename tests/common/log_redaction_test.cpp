/*
 * Checks that secrets are masked before JSON reaches a log. One test covers the decision by key
 * name, the others the masked copy and its text form, including the refusal of values nested too
 * deeply.
 */
#include "common/log_redaction.h"

#include "common/errors.h"
#include "support/deep_json.h"

#include <gtest/gtest.h>

TEST(LogRedactionTest, SecretKeysAreRecognisedByWholeWordParts)
{
    struct Case
    {
        const char *key;
        bool secret;
    };
    // The negative cases contain secret words as mere fragments: "spinner" holds "pin" and
    // "signal" holds "sign". "Code" is not enough by itself either, since currencyCode is kept
    // while verifyCode is masked.
    const Case cases[] = {
        {"token", true},          {"accessToken", true},   {"refresh_token", true}, {"password", true},
        {"webdavPassword", true}, {"pinCode", true},       {"gesture", true},       {"X-Sign", true},
        {"Authorization", true},  {"secretKey", true},     {"spinner", false},      {"bookName", false},
        {"signal", false},        {"currencyCode", false}, {"remark", false},       {"keyboardHeight", false},
        {"verifyCode", true},     {"sms_code", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isSecretKey(QString::fromLatin1(c.key)), c.secret) << c.key;
}

TEST(LogRedactionTest, NestedSecretsAreMaskedAndOtherValuesKept)
{
    const auto profile = nlohmann::ordered_json::parse(R"({
        "uid": 12, "name": "小明", "token": "abc",
        "pcSetting": {"pinCode": "1234", "sound": true, "nullKey": null},
        "devices": [{"sessionId": "s", "model": "x"}]
    })");
    const auto redacted = redactedForLog(profile);
    EXPECT_EQ(redacted["uid"], 12);
    EXPECT_EQ(redacted["name"], "小明");
    EXPECT_EQ(redacted["token"], "***");
    EXPECT_EQ(redacted["pcSetting"]["pinCode"], "***");
    EXPECT_EQ(redacted["pcSetting"]["sound"], true);
    // Masking goes through arrays as well as nested objects, and the fields beside a secret stay
    // readable.
    EXPECT_EQ(redacted["devices"][0]["sessionId"], "***");
    EXPECT_EQ(redacted["devices"][0]["model"], "x");
    EXPECT_FALSE(redactedJsonText(profile).contains(QStringLiteral("1234")));
}

TEST(LogRedactionTest, DeeplyNestedValuesAreRefusedBeforeTheRedactingCopy)
{
    // Parsing succeeds, so the FormatError comes from the redacting functions. It is raised
    // although the deep value belongs to "token", a key that would be masked anyway.
    const auto answer = nlohmann::ordered_json::parse(objectWithDeepMember("token"));
    EXPECT_THROW(redactedForLog(answer), FormatError);
    EXPECT_THROW(redactedJsonText(answer), FormatError);
}
