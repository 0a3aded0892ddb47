/*
 * Checks how accounts and account groups are turned into what the screen shows: the picture
 * source, the group an account belongs to, the index letter and the labels. The picture checks
 * work on the bean alone, while the group lookup reads the list held by the shared CashManager, so
 * that list has to be filled before the lookup and emptied afterwards.
 */
#include "core/db/beans/cash_display.h"

#include "core/managers/cash_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(CashDisplayTest, IconSourcesByReference)
{
    CashBean cash;
    EXPECT_EQ(CashDisplay::iconProvider(cash),
              (ImageSource {ImageSource::Kind::asset, QStringLiteral("assets/images/def_cash.png")}));
    cash.customIcon = QStringLiteral("https://cdn.example/icon.png");
    EXPECT_EQ(CashDisplay::iconProvider(cash),
              (ImageSource {ImageSource::Kind::network, QStringLiteral("https://cdn.example/icon.png"), 5}));
    cash.customIcon = QStringLiteral("assets/images/bank/icbc.png");
    EXPECT_EQ(CashDisplay::iconProvider(cash).location, QStringLiteral("assets/images/bank/icbc.png"));
    // A webdav address is not accepted as an account picture and gives the same default as no
    // picture at all.
    cash.customIcon = QStringLiteral("webdav://x.png");
    EXPECT_EQ(CashDisplay::iconProvider(cash).location, QStringLiteral("assets/images/def_cash.png"));
    CashGroupBean group;
    group.icon = QStringLiteral("somewhere");
    EXPECT_EQ(CashDisplay::iconProvider(group).location, QStringLiteral("assets/images/unknow.png"));
}

TEST(CashDisplayTest, GroupFromCacheAndLabels)
{
    CashGroupBean local;
    local.cgid = 3;
    local.name = QStringLiteral("储蓄");
    CashGroupBean shared;
    shared.sCgid = QStringLiteral("g9");
    shared.sBid = QStringLiteral("b1");
    shared.name = QStringLiteral("共享");
    CashManager::instance().setCashGroups({local, shared});

    CashBean cash;
    cash.ctid = 3;
    EXPECT_EQ(CashDisplay::cashGroup(cash)->name, QStringLiteral("储蓄"));
    cash.ctid = 0;
    EXPECT_FALSE(CashDisplay::cashGroup(cash));
    // Once sBid is set the numeric ctid no longer counts: 3 would still match the local group, yet
    // nothing is found until sCgid names a shared one.
    cash.sBid = QStringLiteral("b1");
    cash.ctid = 3;
    EXPECT_FALSE(CashDisplay::cashGroup(cash));
    cash.sCgid = QStringLiteral("g9");
    EXPECT_EQ(CashDisplay::cashGroup(cash)->name, QStringLiteral("共享"));
    CashManager::instance().setCashGroups({});

    EXPECT_TRUE(CashDisplay::isShare(shared));
    EXPECT_FALSE(CashDisplay::isShare(local));
    CashIconBean entry;
    entry.letter = QStringLiteral("g");
    EXPECT_EQ(CashDisplay::getSuspensionTag(entry), QStringLiteral("G"));
    EXPECT_EQ(CashDisplay::textForm(CashTypeEnum::transfer), QStringLiteral("CashTypeEnum.transfer"));
    EXPECT_EQ(CashDisplay::label(CashTypeEnum::dummy), QStringLiteral("辅助"));
}

} // namespace
