// Column converters: times, colours and the member split's short form.
#include "core/db/type_converters.h"

#include "common/errors.h"
#include "support/deep_json.h"

#include <QTimeZone>

#include <gtest/gtest.h>

TEST(DateTimeConverterTest, KeepsTheInstantAndReadsBackInLocalTime)
{
    const DateTimeConverter &converter = DateTimeConverter::instance();
    const QDateTime utc(QDate(2024, 2, 29), QTime(23, 30, 15, 123), QTimeZone::utc());
    const auto stored = converter.encode(utc);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, utc.toMSecsSinceEpoch());
    const auto read = converter.decode(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toMSecsSinceEpoch(), *stored);
    EXPECT_EQ(read->timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(converter.encode(std::nullopt));
    EXPECT_FALSE(converter.decode(std::nullopt));
    EXPECT_NO_THROW(converter.decode(8'640'000'000'000'000));
    EXPECT_NO_THROW(converter.decode(-8'640'000'000'000'000));
    EXPECT_THROW(converter.decode(8'640'000'000'000'001), ArgumentError);
    EXPECT_THROW(converter.decode(-8'640'000'000'000'001), ArgumentError);
}

TEST(ColorConverterTest, StoresTheArgbValue)
{
    const ColorConverter &converter = ColorConverter::instance();
    EXPECT_EQ(converter.encode(QColor(0, 0, 0)), 4278190080);
    EXPECT_EQ(converter.encode(QColor(0x12, 0x34, 0x56, 0x78)), 0x78123456);
    EXPECT_EQ(converter.encode(QColor(255, 255, 255)), 4294967295);
    const auto transparent = converter.decode(0);
    ASSERT_TRUE(transparent);
    EXPECT_EQ(transparent->alpha(), 0);
    EXPECT_EQ(transparent->rgb() & 0xffffff, 0u);
    EXPECT_EQ(converter.decode(0x78123456)->rgba(), 0x78123456u);
    EXPECT_FALSE(converter.encode(std::nullopt));
    EXPECT_FALSE(converter.decode(std::nullopt));
}

TEST(BillMembersConverterTest, OneMemberIsStoredAsItsIdAndOthersAsJson)
{
    const BillMembersConverter &converter = BillMembersConverter::instance();
    EXPECT_EQ(converter.encode(BillMembers::fromMember(3, 12.5)), QStringLiteral("3"));
    EXPECT_EQ(converter.encode(BillMembers {2, 100.0, {}, std::nullopt}),
              QStringLiteral("{\"calcType\":2,\"total\":100.0,\"members\":[]}"));
    const BillMembers two = BillMembers::fromMembers({3, 5}, 10.0);
    EXPECT_EQ(converter.encode(two),
              QStringLiteral("{\"calcType\":1,\"total\":10.0,\"members\":[{\"mid\":3,\"amount\":5.0,\"portion\":1.0},"
                             "{\"mid\":5,\"amount\":5.0,\"portion\":1.0}]}"));
    EXPECT_FALSE(converter.encode(std::nullopt));

    for (const char *shortForm : {"3", "3.0"}) {
        const auto read = converter.decode(QString::fromLatin1(shortForm));
        ASSERT_TRUE(read) << shortForm;
        ASSERT_EQ(read->members.size(), 1);
        EXPECT_EQ(read->members.first().mid, 3);
        EXPECT_EQ(read->members.first().amount, 0.0);
        EXPECT_EQ(read->calcType, 2);
    }
    const auto back = converter.decode(converter.encode(two));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), two.toJson());
}

TEST(BillMembersConverterTest, UnreadableTextIsNoSplit)
{
    for (const char *text : {"", "abc", "[1,2]", "{\"total\":1.0}",
                             "{\"calcType\":1,\"total\":1.0,\"members\":[{\"mid\":1}]}", "{not json"})
        EXPECT_FALSE(BillMembersConverter::instance().decode(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(BillMembersConverter::instance().decode(std::nullopt));
    EXPECT_FALSE(BillMembersConverter::instance().decode(deepText(objectWithDeepMember("members"))));
    // Numbers past the id range (found by the structured-column fuzz target).
    for (const char *text : {"\t555555555555555555555555", "9223372036854775808", "-1e19", "1e300", "inf", "nan"})
        EXPECT_FALSE(BillMembersConverter::instance().decode(QString::fromLatin1(text))) << text;
    ASSERT_TRUE(BillMembersConverter::instance().decode(QStringLiteral("9223372036854774784")));
}
