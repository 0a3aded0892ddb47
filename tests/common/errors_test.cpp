/*
 * Pins what the exception types carry and which catch clauses reach them: the message survives
 * both as a QString and as narrow text from what(), and StateError and ArgumentError are also
 * caught as standard library types.
 */
#include "common/errors.h"

#include <gtest/gtest.h>

TEST(ErrorsTest, AppExceptionKeepsTheSourceTextForTranslation)
{
    try {
        throw AppException(QStringLiteral("账户不存在"));
    } catch (const std::exception &error) {
        EXPECT_EQ(errorText(error), QStringLiteral("账户不存在"));
        EXPECT_STREQ(error.what(), "账户不存在");
    }
}

TEST(ErrorsTest, EachKindIsCaughtByItsOwnType)
{
    EXPECT_THROW(throw StateError(QStringLiteral("closed")), std::logic_error);
    EXPECT_THROW(throw TypeError(QStringLiteral("int")), TypeError);
    EXPECT_THROW(throw ArgumentError(QStringLiteral("arg")), std::invalid_argument);
    try {
        throw FormatError(QStringLiteral("bad date"));
    } catch (const FormatError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("bad date"));
    }
}
