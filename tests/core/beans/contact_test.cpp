// The contact record: its pinyin and letter, the extension it keeps in `ext`
// and its copy.
#include "core/beans/contact.h"

#include <gtest/gtest.h>

namespace {

Contact contactWith(const QString &name, std::optional<QString> ext = std::nullopt)
{
    CommonGroupBean row;
    row.cmgid = 7;
    row.type = 2;
    row.name = name;
    row.ext = std::move(ext);
    return Contact(row);
}

TEST(ContactTest, PinyinAndLetter)
{
    const struct
    {
        const char *name;
        const char *pinyin;
        const char *letter;
    } cases[] = {
        {"张三", "zhangsan", "Z"},   {"Bob", "bob", "B"},          {"alice", "alice", "A"},
        {"", "", "#"},               {"É", "é", "#"},              {"9号", "9hao", "#"},
        {"Bob 张", "bob zhang", "B"}, {"😀笑", "😀xiao", "#"},
    };
    for (const auto &c : cases) {
        const Contact contact = contactWith(QString::fromUtf8(c.name));
        EXPECT_EQ(contact.pinyin(), QString::fromUtf8(c.pinyin)) << c.name;
        EXPECT_EQ(contact.letter(), QString::fromUtf8(c.letter)) << c.name;
    }
}

TEST(ContactTest, ExtReadsEachKeyOnItsOwn)
{
    const struct
    {
        const char *ext;
        const char *phone;
        const char *remark;
    } cases[] = {
        {nullptr, "", ""},
        {"", "", ""},
        {R"({"phone":"123"})", "123", ""},
        // A phone that is no text leaves the remark readable.
        {R"({"phone":123,"remark":"old friend"})", "", "old friend"},
        {"not json", "", ""},
        {"[1,2]", "", ""},
        {R"({"phone":"5","remark":"r","wechat":"w"})", "5", "r"},
    };
    for (const auto &c : cases) {
        const Contact contact
            = contactWith(QStringLiteral("A"), c.ext ? std::optional<QString>(QString::fromUtf8(c.ext)) : std::nullopt);
        EXPECT_EQ(contact.phone(), QString::fromUtf8(c.phone)) << (c.ext ? c.ext : "null");
        EXPECT_EQ(contact.remark(), QString::fromUtf8(c.remark)) << (c.ext ? c.ext : "null");
    }
}

TEST(ContactTest, SettersRewriteTheirKeyAndKeepTheOthers)
{
    const struct
    {
        const char *before;
        bool setPhone;
        const char *value;
        const char *after;
    } cases[] = {
        {R"({"phone":"1","remark":"r"})", true, "", R"({"remark":"r"})"},
        {R"({"phone":"1","remark":"r"})", false, "", R"({"phone":"1"})"},
        {R"({"phone":"1"})", true, "", "{}"},
        {nullptr, true, "88", R"({"phone":"88"})"},
        {"broken", false, "note", R"({"remark":"note"})"},
        // Keys of another writer survive an update; the remark stays when
        // the phone was stored as a number.
        {R"({"wechat":"w","phone":"1"})", true, "2", R"({"wechat":"w","phone":"2"})"},
        {R"({"phone":123,"remark":"r"})", true, "9", R"({"phone":"9","remark":"r"})"},
    };
    for (const auto &c : cases) {
        Contact contact = contactWith(QStringLiteral("A"),
                                      c.before ? std::optional<QString>(QString::fromUtf8(c.before)) : std::nullopt);
        if (c.setPhone)
            contact.setPhone(QString::fromUtf8(c.value));
        else
            contact.setRemark(QString::fromUtf8(c.value));
        EXPECT_EQ(contact.group().ext, QString::fromUtf8(c.after)) << (c.before ? c.before : "null");
    }
}

TEST(ContactTest, ExtTextForm)
{
    EXPECT_EQ(ContactExt {}.toText(), QStringLiteral("{}"));
    EXPECT_EQ((ContactExt {QStringLiteral(""), QStringLiteral("r")}.toText()), QStringLiteral(R"({"remark":"r"})"));
    EXPECT_EQ((ContactExt {QStringLiteral("1"), QStringLiteral("r")}.toText()),
              QStringLiteral(R"({"phone":"1","remark":"r"})"));
    EXPECT_EQ(ContactExt::fromText(QStringLiteral(R"({"phone":"1"})")), (ContactExt {QStringLiteral("1"), std::nullopt}));
}

TEST(ContactTest, CopyOwnsItsRowAndOpensNoGroup)
{
    Contact first = contactWith(QStringLiteral("Ann"));
    first.setGroupHeader(true);
    Contact second = first.copy();
    second.group().name = QStringLiteral("Bea");
    second.setPhone(QStringLiteral("1"));
    EXPECT_EQ(first.group().name, QStringLiteral("Ann"));
    EXPECT_EQ(first.group().ext, std::nullopt);
    EXPECT_FALSE(second.isGroupHeader());
    EXPECT_EQ(second.group().cmgid, 7);
}

} // namespace
