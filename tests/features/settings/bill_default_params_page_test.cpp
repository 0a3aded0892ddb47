// The per-book defaults of new bills: the choices and their pairing rules,
// the rows of shared books, and which books saving stores.
#include "features/settings/bill_default_params_page.h"

#include "app/data_center.h"
#include "common/toast.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/settings_database_test.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_text_button.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Row = BillDefaultParamsPage::Row;

// Keeps the order of choicesOf, so a comparison with a whole list also checks the order in which
// the choices are offered.
QStringList titlesOf(Row row, const BillDefaultParams &params, bool shared)
{
    QStringList titles;
    for (const BillDefaultParamsPage::Choice &choice : BillDefaultParamsPage::choicesOf(row, params, shared))
        titles.append(choice.title);
    return titles;
}

// Two rules may not point at each other: if the account is taken from the members, the members
// cannot also be taken from the account. Account -2 follows the members and -3 follows the payer,
// so -3 withdraws the account rule from the payer row but leaves it on the member row. The member
// rule is held as text, "-2", while payer and account are numbers.
TEST(BillDefaultParamsChoices, RulesThatWouldReadEachOtherAreNotOfferedAndSharedBooksLackTheAccountRules)
{
    BillDefaultParams membersOfAccount;
    membersOfAccount.member = QStringLiteral("-2");
    BillDefaultParams payerOfAccount;
    payerOfAccount.payer = -2;
    BillDefaultParams accountOfMembers;
    accountOfMembers.cash = -2;
    BillDefaultParams accountOfPayer;
    accountOfPayer.cash = -3;
    // `absent` is the title looked for in every case, even where `offered` is true. The true cases
    // guard the false ones: a misspelt title would never be found, and a check for its absence
    // would then pass without testing anything.
    const struct
    {
        const char *name;
        Row row;
        BillDefaultParams params;
        bool shared;
        const char *absent;
        bool offered;
    } cases[] = {
        {"defaults offer the members' account", Row::cash, {}, false, "上次成员使用的账户", true},
        {"members -2: no members' account", Row::cash, membersOfAccount, false, "上次成员使用的账户", false},
        {"payer -2: no payer's account", Row::cash, payerOfAccount, false, "上次付款人使用的账户", false},
        {"account -2: no account's members", Row::member, accountOfMembers, false, "上次账户使用的成员", false},
        {"account -3: no account's payer", Row::payer, accountOfPayer, false, "上次账户使用的付款人", false},
        {"account -3 keeps the account's members", Row::member, accountOfPayer, false, "上次账户使用的成员", true},
        {"shared: no account's members", Row::member, {}, true, "上次账户使用的成员", false},
        {"shared: no account's payer", Row::payer, {}, true, "上次账户使用的付款人", false},
        {"shared keeps the members' account", Row::cash, {}, true, "上次成员使用的账户", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(titlesOf(c.row, c.params, c.shared).contains(QString::fromUtf8(c.absent)), c.offered) << c.name;
    // The whole list is compared here, so a reordered or added kind fails too, not just a missing
    // one.
    EXPECT_EQ(titlesOf(Row::income, {}, false),
              (QStringList {QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("转账")}));
    EXPECT_EQ(titlesOf(Row::member, {}, false).size(), 5);
}

// The first half pins the text of an untouched setting. The second half feeds in values that match
// no choice.
TEST(BillDefaultParamsChoices, ValuesShowTheirRuleOrNothingForPictures)
{
    BillDefaultParams fresh;
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::income, fresh), QStringLiteral("支出"));
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::billType, fresh), QStringLiteral("上次使用的分类"));
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::cash, fresh), QStringLiteral("上次分类使用的账户"));
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::member, fresh), QStringLiteral("上次分类使用的成员"));
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::payer, fresh), QStringLiteral("上次分类使用的付款人"));
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::tag, fresh), QStringLiteral("不指定"));
    // Kind 7 and account -9 belong to no choice and give an empty text rather than a wrong rule. A
    // null member is different: it reads as "not specified". The tag value "4,5" names tags
    // instead of a rule, so the text stays empty for it as well.
    BillDefaultParams odd;
    odd.income = 7;
    odd.cash = -9;
    odd.member = QString();
    odd.tag = QStringLiteral("4,5");
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::income, odd), QString());
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::cash, odd), QString());
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::member, odd), QStringLiteral("不指定"));
    EXPECT_EQ(BillDefaultParamsPage::valueText(Row::tag, odd), QString()) << "tag chips show those";
}

// Without `sBid` the book is a private one. Giving it a value is what makes the page treat the
// book as shared.
BillBookBean book(qint64 bid, std::optional<QString> sBid = std::nullopt)
{
    BillBookBean made;
    made.bid = bid;
    made.name = QStringLiteral("账本%1").arg(bid);
    made.sBid = sBid;
    return made;
}

// Gives each test two private books, 1 and 2, and one shared book, 3, on top of the settings
// database and the recorded toasts of the base class.
class BillDefaultParamsPageTest : public SettingsDatabaseTest
{
protected:
    void SetUp() override
    {
        SettingsDatabaseTest::SetUp();
        BookManager::instance().setBookListForTest({book(1), book(2), book(3, QStringLiteral("s3"))});
    }
    // The current book lives in a singleton that outlasts the test. It goes back to 1 because one
    // test sets it to 0, and the tests that never choose a book expect to edit and save book 1.
    void TearDown() override
    {
        DataCenter::instance().currentBookId().set(1);
        SettingsDatabaseTest::TearDown();
    }
    // Saving only queues the write, so the pending writes are awaited first. Loading straight away
    // could return the settings from before the save.
    static QMap<QString, BillDefaultParams> saved()
    {
        awaitTask(KVManager::instance().waitForPendingWrites());
        return BillDefaultParams::loadSettings();
    }

};

// Three books take three paths: book 1 is edited, book 2 has a stored setting and is only viewed,
// and book 3 has nothing stored and is only viewed. After saving, 1 and 2 are in storage and 3 is
// not.
TEST_F(BillDefaultParamsPageTest, OnlyBooksTheUserChangedAreStoredBesideThoseStoredBefore)
{
    BillDefaultParams kept;
    kept.income = 1;
    // The write has to be finished before the page is built, as the page is expected to show this
    // setting for book 2.
    BillDefaultParams::saveSetting({{QStringLiteral("2"), kept}});
    awaitTask(KVManager::instance().waitForPendingWrites());
    // Book id 0 selects the all-books view, which has no defaults of its own, so the page has to
    // fall back to a real book.
    DataCenter::instance().currentBookId().set(0);
    BillDefaultParamsPage page(true);
    EXPECT_EQ(page.chosenBook(), 1) << "the all-books view opens on book 1";
    EXPECT_EQ(page.currentSetting(), BillDefaultParams {});

    page.chooseBook(3);
    EXPECT_FALSE(page.rows().contains(Row::tag)) << "shared books have no tag row";
    page.chooseBook(1);
    EXPECT_TRUE(page.rows().contains(Row::tag));
    // Account 0 differs from the built-in default, which marks book 1 as changed. Number rows take
    // a qint64, while the tag row takes a QString.
    awaitTask(page.applyChoice(Row::cash, qint64(0)));
    page.chooseBook(2);
    EXPECT_EQ(page.currentSetting().income, 1);
    page.onSave();
    const QMap<QString, BillDefaultParams> stored = saved();
    // QMap returns its keys sorted, so the expected list does not depend on the order in which the
    // books were visited.
    EXPECT_EQ(stored.keys(), (QStringList {QStringLiteral("1"), QStringLiteral("2")}))
        << "the viewed shared book keeps its built-in defaults";
    EXPECT_EQ(stored.value(QStringLiteral("1")).cash, 0);
    EXPECT_EQ(stored.value(QStringLiteral("2")), kept);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("默认配置保存成功")});
}

// What counts is the difference from the starting value, not whether a choice was made. Kind 2 is
// already the default, and the tag goes from unset to "-1" and back to unset, so nothing is left
// to save.
TEST_F(BillDefaultParamsPageTest, ChoosingTheCurrentKindChangesNothingAndAnEditBackToTheStartIsNotStored)
{
    BillDefaultParamsPage page(true);
    awaitTask(page.applyChoice(Row::income, qint64(2)));
    awaitTask(page.applyChoice(Row::tag, QStringLiteral("-1")));
    EXPECT_EQ(page.currentSetting().tag, QStringLiteral("-1"));
    awaitTask(page.applyChoice(Row::tag, QString()));
    EXPECT_TRUE(page.settingsToSave().isEmpty());
}

TEST_F(BillDefaultParamsPageTest, TheAccountRuleIsSetAndSavedByKeyboard)
{
    DialogTestWindow window;
    // The window is the parent and deletes the page, so the test must not delete it itself.
    auto *page = new BillDefaultParamsPage(true, window.get());
    window.get()->layout()->addWidget(page);
    page->show();
    drainEvents();
    auto *row = page->findChild<MyListTile *>(QStringLiteral("defaultParamsRow_cash"));
    ASSERT_NE(row, nullptr);
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Return);
    auto *sheet = window.settledView<ActionSheetView>();
    ASSERT_NE(sheet, nullptr);
    ZyTextButton *payerRule = nullptr;
    // The rule is found by its label rather than by its position, so adding or reordering choices
    // does not break the test.
    for (ZyTextButton *button : sheet->itemButtons()) {
        if (labelTexts(button).contains(QStringLiteral("上次付款人使用的账户")))
            payerRule = button;
    }
    ASSERT_NE(payerRule, nullptr);
    payerRule->setFocus(Qt::TabFocusReason);
    QTest::keyClick(payerRule, Qt::Key_Space);
    window.waitUntilClear();
    // The sheet closing does not mean the choice has been applied yet, so the setting is polled
    // until the payer rule, -3, arrives. Saving earlier could store the old value.
    ASSERT_TRUE(processEventsUntil([&] { return page->currentSetting().cash == -3; }));
    QWidget *save = page->findChild<QWidget *>(QStringLiteral("defaultParamsSaveAction"));
    ASSERT_NE(save, nullptr);
    save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_EQ(saved().value(QStringLiteral("1")).cash, -3);
}

} // namespace
