// Column converters: times, colours and the member split's short form.
#include "core/db/type_converters.h"

#include "common/bounded_json.h"
#include "common/errors.h"
#include "core/db/beans/bill_members.h"
#include "support/deep_json.h"

#include <QTimeZone>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

TEST(DateTimeConverterTest, KeepsTheInstantAndReadsBackInLocalTime)
{
    const DateTimeConverter &converter = DateTimeConverter::instance();
    // A leap day with 123 ms shows that neither the date nor the fraction of a second is lost on
    // the way to the stored integer.
    const QDateTime utc(QDate(2024, 2, 29), QTime(23, 30, 15, 123), QTimeZone::utc());
    const auto stored = converter.encode(utc);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, utc.toMSecsSinceEpoch());
    const auto read = converter.decode(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toMSecsSinceEpoch(), *stored);
    // The instant and the time spec are checked apart: the value went in as UTC and comes back as
    // local time, so the clock reading may differ while the milliseconds agree.
    EXPECT_EQ(read->timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(converter.encode(std::nullopt));
    EXPECT_FALSE(converter.decode(std::nullopt));
    // 8,640,000,000,000,000 ms is 100,000,000 days either side of the epoch. Both ends are
    // included, and one millisecond more raises ArgumentError.
    EXPECT_NO_THROW(converter.decode(8'640'000'000'000'000));
    EXPECT_NO_THROW(converter.decode(-8'640'000'000'000'000));
    EXPECT_THROW(converter.decode(8'640'000'000'000'001), ArgumentError);
    EXPECT_THROW(converter.decode(-8'640'000'000'000'001), ArgumentError);
}

TEST(ColorConverterTest, StoresTheArgbValue)
{
    const ColorConverter &converter = ColorConverter::instance();
    // Without an alpha argument QColor is opaque, so black is 0xFF000000, which is 4278190080 and
    // not 0.
    EXPECT_EQ(converter.encode(QColor(0, 0, 0)), 4278190080);
    // QColor takes alpha last but the stored value carries it in the top byte: 0x12, 0x34, 0x56
    // with alpha 0x78 gives 0x78123456.
    EXPECT_EQ(converter.encode(QColor(0x12, 0x34, 0x56, 0x78)), 0x78123456);
    // Opaque white is 0xFFFFFFFF, too large for a signed 32-bit integer, so the stored value must
    // be wider and must not turn negative.
    EXPECT_EQ(converter.encode(QColor(255, 255, 255)), 4294967295);
    // Zero is a real colour, fully transparent black, and must not be confused with a null column.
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
    // The short form keeps only the id. The 12.5 is not written, which is why reading "3" further
    // down gives an amount of 0.0.
    EXPECT_EQ(converter.encode(BillMembers::fromMember(3, 12.5)), QStringLiteral("3"));
    // A split with no members has no id to stand for it, so it is written out as JSON.
    EXPECT_EQ(converter.encode(BillMembers {2, 100.0, {}, std::nullopt}),
              QStringLiteral("{\"calcType\":2,\"total\":100.0,\"members\":[]}"));
    // The total of 10.0 is shared equally, 5.0 for each of the two members, each with a portion of
    // 1.0.
    const BillMembers two = BillMembers::fromMembers({3, 5}, 10.0);
    EXPECT_EQ(converter.encode(two),
              QStringLiteral("{\"calcType\":1,\"total\":10.0,\"members\":[{\"mid\":3,\"amount\":5.0,\"portion\":1.0},"
                             "{\"mid\":5,\"amount\":5.0,\"portion\":1.0}]}"));
    EXPECT_FALSE(converter.encode(std::nullopt));

    // An id written with a fraction of zero reads the same as the plain integer.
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
    // None of these may raise: empty text, plain words, an array, missing keys and broken JSON all
    // read as no split.
    for (const char *text : {"", "abc", "[1,2]", "{\"total\":1.0}",
                             "{\"calcType\":1,\"total\":1.0,\"members\":[{\"mid\":1}]}", "{not json"})
        EXPECT_FALSE(BillMembersConverter::instance().decode(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(BillMembersConverter::instance().decode(std::nullopt));
    EXPECT_FALSE(BillMembersConverter::instance().decode(deepText(objectWithDeepMember("members"))));
    // Numbers past the id range (found by the structured-column fuzz target).
    for (const char *text : {"\t555555555555555555555555", "9223372036854775808", "-1e19", "1e300", "inf", "nan"})
        EXPECT_FALSE(BillMembersConverter::instance().decode(QString::fromLatin1(text))) << text;
    // This is 2^63 - 1024, the largest double below 2^63, so it still fits an id. The next double
    // is 9223372036854775808, refused above.
    ASSERT_TRUE(BillMembersConverter::instance().decode(QStringLiteral("9223372036854774784")));
}

namespace {

// The split as the full JSON reader gives it, or none where it refuses.
std::optional<BillMembers> fullyRead(const QString &text)
{
    // Mirrors the converter's promise that bad text gives none, by turning every parse or type
    // error into an empty result. A bare number such as 3 also gives none here, because it is not
    // an object, so this cannot serve as the reference for the short form.
    try {
        const auto json = BoundedJson::parseOrdered(text.toStdString());
        if (!json.is_object())
            return std::nullopt;
        return BillMembers::fromJson(json);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void expectSameSplit(const std::optional<BillMembers> &read, const std::optional<BillMembers> &expected,
                     const QString &text)
{
    // Texts that both readers refuse count as agreement, and the helper then returns early.
    ASSERT_EQ(read.has_value(), expected.has_value()) << text.toStdString();
    if (!read)
        return;
    EXPECT_EQ(read->toJson().dump(), expected->toJson().dump()) << text.toStdString();
    // The sizes must match before the loop indexes both lists with the same i.
    ASSERT_EQ(read->members.size(), expected->members.size());
    for (qsizetype i = 0; i < read->members.size(); ++i) {
        // Bit for bit: -0 and 0 print alike.
        EXPECT_EQ(std::signbit(read->members[i].amount), std::signbit(expected->members[i].amount))
            << text.toStdString();
        EXPECT_EQ(read->members[i].sMid, expected->members[i].sMid) << text.toStdString();
    }
}

} // namespace

// Splits in the written form are read without a JSON tree; every other form
// through the full reader. Both must give the same split for any text.
TEST(BillMembersConverterTest, AWrittenSplitReadsAsTheFullReaderReadsIt)
{
    // No expected result stands beside these texts, since the full reader decides each one. They
    // mix the written form with reordered keys, extra keys and spaces, numbers at or past their
    // limits, and malformed JSON such as 01, 1. and a trailing comma.
    const char *texts[] = {
        R"({"calcType":2,"total":10.5,"members":[{"mid":1,"amount":5.25,"portion":1.0},{"mid":2,"amount":5.25,"portion":1.0}]})",
        R"({"calcType":1,"total":0,"members":[]})",
        R"({"calcType":1,"total":-0,"members":[{"mid":-0,"amount":-0,"portion":-0.0}]})",
        R"({"calcType":1,"total":1e2,"members":[{"mid":3,"amount":2.5E-3,"portion":1e+0}]})",
        R"({"calcType":1,"total":12345678901234567890,"members":[]})",
        R"({"calcType":1,"total":1,"members":[{"mid":9223372036854775807,"amount":1,"portion":1}]})",
        R"({"calcType":1,"total":1,"members":[{"mid":9223372036854775808,"amount":1,"portion":1}]})",
        R"({"calcType":1,"total":1e400,"members":[]})",
        R"({"calcType":1,"total":01,"members":[]})",
        R"({"calcType":1.0,"total":1,"members":[]})",
        R"({"calcType":1,"total":1,"members":[{"mid":1.5,"amount":1,"portion":1}]})",
        R"({"calcType":1,"total":1,"members":[{"mid":1,"amount":1,"portion":1}],"settles":[{"mid":1,"cost":2}]})",
        R"({"calcType":1,"total":1,"members":[{"mid":1,"sMid":"s1","amount":1,"portion":1}]})",
        R"({"total":1,"calcType":1,"members":[{"portion":1,"amount":1,"mid":1}]})",
        R"( {"calcType": 1, "total": 1, "members": [ {"mid": 1, "amount": 1, "portion": 1} ] } )",
        R"({"calcType":1,"total":1,"members":[{"mid":1,"amount":1,"portion":1},]})",
        R"({"calcType":1,"total":1,"members":[{"mid":1,"amount":1,"portion":1}]}x)",
        R"({"calcType":1,"total":1,"members":[{"mid":1,"amount":1,"portion":1}])",
        R"({"calcType":1,"total":1,"members":[{"mid":1,"amount":"1","portion":1}]})",
        R"({"calcType":1,"total":1.,"members":[]})",
        R"({"calcType":1,"total":-,"members":[]})",
        R"({"calcType":1,"total":1e,"members":[]})",
        R"({"calcType":1,"total":1,"members":[{"mid":1,"amount":0.1000000000000000055511151231257827,"portion":1}]})",
    };
    for (const char *text : texts) {
        const QString value = QString::fromUtf8(text);
        expectSameSplit(BillMembersConverter::instance().decode(value), fullyRead(value), value);
    }
    // What the program writes, over random shares, reads back unchanged.
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> amounts(-1e9, 1e9);
    for (int round = 0; round < 200; ++round) {
        BillMembers split;
        split.calcType = int(random() % 3);
        split.total = amounts(random);
        // Two to five members, never one: a single member would be stored as its bare id, which
        // fullyRead refuses, and the comparison would fail.
        const int count = 2 + int(random() % 4);
        for (int i = 0; i < count; ++i) {
            BillMember member;
            // Shifting out one bit keeps the value within qint64 before the sign alternates by
            // position, so negative ids are covered too.
            member.mid = qint64(random() >> 1) * (i % 2 ? -1 : 1);
            // The first amount is scaled to at most about 2^-1040, in the subnormal range, where
            // reading digits back exactly is hardest.
            member.amount = i == 0 ? std::ldexp(amounts(random), -1070) : amounts(random);
            // Portions run from 0 to 2 in thirds, and most of them, such as 1/3, have no exact
            // binary form and need many digits in the text.
            member.portion = double(random() % 7) / 3.0;
            split.members.append(member);
        }
        const std::optional<QString> text = BillMembersConverter::instance().encode(split);
        ASSERT_TRUE(text);
        expectSameSplit(BillMembersConverter::instance().decode(text), fullyRead(*text), *text);
    }
}
