/*
 * Checks the values that cards hold as parameters: their stored and displayed texts, when two of
 * them are equal, and how they look up what they name. A parameter for an account, member or
 * category keeps only a text and asks the matching manager singleton when read, so those managers
 * are filled first and emptied afterwards. Background values are tested against real files,
 * because whether a picture counts depends on where its path ends up.
 */
#include "core/beans/home/param/background_param.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/value_params.h"

#include "common/app_folders.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"
#include "support/dictionary_builders.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

TEST(CardParamsTest, StoredAndShownTexts)
{
    // The stored text drops an empty fraction, giving "2000", while the displayed text keeps it,
    // as in "1000.0" below.
    EXPECT_EQ(AmountParam(2000.0).toString(), QStringLiteral("2000"));
    EXPECT_EQ(AmountParam(1500.5).toString(), QStringLiteral("1500.5"));
    EXPECT_EQ(AmountParam(1000).displayName(), QStringLiteral("1000.0"));
    EXPECT_EQ(ColorParam(0xFFFFFFFFLL).toString(), QStringLiteral("4294967295"));
    // The number holds alpha, red, green and blue from the highest byte down, but QColor takes
    // alpha last: 0x80 moves from the front to the fourth argument.
    EXPECT_EQ(ColorParam(0x80102030LL).color(), QColor(0x10, 0x20, 0x30, 0x80));
    EXPECT_EQ(AlignmentParam(CardAlign::centerRight).toString(), QStringLiteral("CardAlign.centerRight"));
    EXPECT_EQ(AlignmentParam(CardAlign::center).displayName(), QStringLiteral("居中"));
    EXPECT_EQ(BookDataParam(4).displayName(), QStringLiteral("预算|支出|收入"));
    // Numbers without an order of their own, here 9 and 0, fall back to the same default order
    // instead of an empty text.
    EXPECT_EQ(BookDataParam(9).displayName(), QStringLiteral("支出|收入|预算"));
    EXPECT_EQ(BookDataParam(0).displayName(), QStringLiteral("支出|收入|预算"));
    EXPECT_EQ(DataSourceParam(3).displayName(), QStringLiteral("结余"));
    EXPECT_EQ(DataSourceParam(7).displayName(), QString());
    EXPECT_EQ(TargetDayParam(12).toString(), QStringLiteral("12"));
}

TEST(CardParamsTest, Equality)
{
    const AmountParam amount(1000);
    // Amounts are equal only when they are the same object; two separate ones holding 1000 differ.
    // Code that compares parameters must not expect equality by value here, unlike with colours.
    EXPECT_FALSE(AmountParam(1000) == AmountParam(1000));
    EXPECT_TRUE(amount == amount);
    EXPECT_TRUE(ColorParam(5) == ColorParam(5));
    // Same value, other class.
    EXPECT_FALSE(FontSizeParam(5) == ColorParam(5));
    // Both hold the text "3", but the class is part of the comparison, so a category never equals
    // an account.
    EXPECT_FALSE(BillTypeParam(QStringLiteral("3")) == CashParam(QStringLiteral("3")));
    EXPECT_TRUE(BackgroundParam(QStringLiteral("a")) == BackgroundParam(QStringLiteral("a")));
}

// Lookups with an unknown id give a placeholder record instead of failing, so callers need no
// check for a missing one.
TEST(CardParamsTest, LookupsNeverGiveNone)
{
    // Has both a numeric id and a text id, because a parameter may name the account by either: "4"
    // and "s-4" must find the same wallet.
    CashBean wallet = makeCash(4);
    wallet.name = QStringLiteral("Wallet");
    wallet.sCid = QStringLiteral("s-4");
    CashManager::instance().setCashes({wallet});
    MemberBean member;
    member.mid = 2;
    member.name = QStringLiteral("Ann");
    MemberManager::instance().setMembers({member});
    BillTypeBean food = makeType(30, 2);
    food.name = QStringLiteral("Food");
    food.sTid = QStringLiteral("st-30");
    BillTypeManager::instance().setTypesForTest({food});

    EXPECT_EQ(CashParam(QStringLiteral("4")).cash().name, QStringLiteral("Wallet"));
    EXPECT_EQ(CashParam(QStringLiteral("s-4")).cash().cid, 4);
    // An empty text, one that is no number, and a number nobody has: all three end at the
    // placeholder with id 0.
    for (const char *missing : {"", "abc", "17"}) {
        const CashBean cash = CashParam(QString::fromLatin1(missing)).cash();
        EXPECT_EQ(cash.cid, 0) << missing;
        EXPECT_EQ(cash.name, QStringLiteral("净资产")) << missing;
    }
    EXPECT_EQ(MemberParam(QStringLiteral("2")).member().name, QStringLiteral("Ann"));
    EXPECT_EQ(MemberParam(QStringLiteral("999")).member().name, QStringLiteral("???"));
    // The placeholder member has no id at all, unlike the account and category cases, where a miss
    // gives 0.
    EXPECT_FALSE(MemberParam(QStringLiteral("999")).member().mid.has_value());
    EXPECT_EQ(BillTypeParam(QStringLiteral("30")).tid(), 30);
    EXPECT_EQ(BillTypeParam(QStringLiteral("st-30")).tid(), 30);
    EXPECT_EQ(BillTypeParam(QStringLiteral("st-x")).tid(), 0);
    EXPECT_EQ(BillTypeParam(QString()).tid(), 0);
    EXPECT_EQ(BillTypeParam(QStringLiteral("31")).displayName(), QStringLiteral("未知"));

    // There is no fixture to reset these singletons, so they are emptied here to keep the records
    // from reaching later tests.
    CashManager::instance().setCashes({});
    MemberManager::instance().setMembers({});
    BillTypeManager::instance().setTypesForTest({});
}

// Background values come from shared books, themes and backups: a "file:"
// value names a picture only inside the local store.
TEST(CardParamsTest, BackgroundFilesStayInsideThePictureStore)
{
    const QString documents = appDocumentsPath();
    const QString store = documents + QStringLiteral("/.images");
    ASSERT_TRUE(QDir().mkpath(store));
    QFile picture(store + QStringLiteral("/cover.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("png");
    picture.close();
    QTemporaryDir outside;
    const QString secret = outside.path() + QStringLiteral("/secret.png");
    QFile secretFile(secret);
    ASSERT_TRUE(secretFile.open(QIODevice::WriteOnly));
    secretFile.write("x");
    secretFile.close();
    // The link lies inside the store while its target lies outside. QFile::link does not
    // overwrite, so this stops the test if link.png is already there.
    ASSERT_TRUE(QFile::link(secret, store + QStringLiteral("/link.png")));
    // This file really exists next to the store, so when ".images/../beside.png" is refused the
    // cause is its location, not a missing file.
    QFile beside(documents + QStringLiteral("/beside.png"));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();

    // A value can be available without a file: web addresses count as pictures, but imageFile()
    // stays empty for them. A bare path without "file:" is neither.
    const struct
    {
        QString value;
        bool available;
        bool hasFile;
    } cases[] = {
        {QStringLiteral("file:.images/cover.png"), true, true},
        {QStringLiteral("file:.images/missing.png"), false, false},
        {QStringLiteral("file:.images/../beside.png"), false, false},
        {QStringLiteral("file:../") + outside.path().section(QLatin1Char('/'), -1) + QStringLiteral("/secret.png"),
         false, false},
        {QStringLiteral("file:") + secret, false, false},
        {QStringLiteral("file:.images/link.png"), false, false},
        {secret, false, false},
        {QStringLiteral("https://img.example/a.png"), true, false},
        {QStringLiteral("http://img.example/a.png"), true, false},
        {QStringLiteral("ftp://img.example/a.png"), false, false},
        {QString(), false, false},
    };
    for (const auto &c : cases) {
        const BackgroundParam param(c.value);
        EXPECT_EQ(param.imageAvailable(), c.available) << c.value.toStdString();
        EXPECT_EQ(param.imageFile().has_value(), c.hasFile) << c.value.toStdString();
        if (!c.available) {
            // A refused value still yields a picture, the bundled default, so a card has something
            // to draw.
            EXPECT_EQ(param.imageProvider(), QStringLiteral("assets/images/daily.jpg")) << c.value.toStdString();
        }
    }
    // The result is a resolved path, so the expected one goes through canonicalPath() too; the
    // plain text could differ if a folder above the store is a link.
    EXPECT_EQ(BackgroundParam(QStringLiteral("file:.images/cover.png")).image(),
              QDir(store).canonicalPath() + QStringLiteral("/cover.png"));
}
