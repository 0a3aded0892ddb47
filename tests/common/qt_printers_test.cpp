#include "support/qt_printers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

// A failed comparison of texts must show the texts, also where gtest prints
// them inside an optional or a list.
TEST(QtPrintersTest, TextsPrintAsTheirCharacters)
{
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("日常生活")), "\"日常生活\"");
    EXPECT_EQ(::testing::PrintToString(std::optional<QString>(QStringLiteral("USD"))), "(\"USD\")");
    EXPECT_EQ(::testing::PrintToString(QStringList {QStringLiteral("a"), QStringLiteral("b")}), "{ \"a\", \"b\" }");
    EXPECT_EQ(::testing::PrintToString(QByteArray("a\"b\x01\xff", 5)), "\"a\\\"b\\x01\\xFF\"");
}
