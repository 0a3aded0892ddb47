// Sharing one's own categories: a seeded book's types all chosen at first,
// the sections and their toggles, the book button, and the share on the fake
// theme market followed by the thanks and the shares page.
#include "features/functions/theme_share/theme_share_share_bill_type_page.h"

#include "features/functions/theme_share/theme_share_edit_controller.h"
#include "features/functions/theme_share/theme_share_pages.h"

#include "app/data_center.h"
#include "core/http/http_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/db/sql_connection.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/fake_theme_market.h"
#include "support/manager_test_support.h"
#include "support/recording_toasts.h"
#include "support/signed_in_user.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Runs each test against the manager database with six seeded types and two extra books, plus a
// local server acting as the theme market. The expected counts in the tests follow from these
// rows: kind 2 holds 2001 to 2004 and kind 1 holds 2005 and 2006, so a page that starts with
// everything chosen shows 6, split 4 and 2.
class ThemeShareShareBillTypePageTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the SQL below needs its database.
        ManagerDatabaseTest::SetUp();
        HttpController::instance().setBaseUrl(server.baseUrl());
        setToastPresenter(&toasts);
        signInForTest(41);
        market.setUser(41);
        DataCenter &center = DataCenter::instance();
        // The book manager is given pointers into DataCenter rather than copies, so it shares the
        // current book id and profile with the rest of the app until TearDown clears the bindings.
        books.setAppBindings({&center.currentBookId(), &center.profile(), {}, {}});
        books.setRemoteImageDeleter([](const QStringList &) {});
        awaitTask(KVManager::instance().init());
        // Emptying the table leaves only the six rows inserted below, which lets the tests compare
        // whole sets and exact counts.
        sql().execute(QStringLiteral("DELETE FROM bill_type"));
        // 2005 is an income sub-type of an expense parent: a top card of
        // its own in the income section.
        sql().execute(QStringLiteral("INSERT INTO bill_type (tid, fatherTid, name, income, icon, count) VALUES "
                                     "(2001, NULL, '餐饮', 2, 'canyin', 0), (2002, 2001, '早餐', 2, 'zaocan', 1), "
                                     "(2003, 2001, '午餐', 2, 'wucan', 2), (2004, NULL, '交通', 2, 'jiaotong', 3), "
                                     "(2005, 2001, '退款', 1, 'tuikuan', 4), (2006, NULL, '工资', 1, 'gongzi', 5)"));
        // Book 6 is a shared book that lists no types.
        sql().execute(QStringLiteral("INSERT INTO bill_book (bid, name, types, sort, sBid) VALUES "
                                     "(5, '旅行', '2004,2006', 5, NULL), (6, '合租', '', 6, 'SB6')"));
        // The managers start only after the inserts, so what they load at init includes the seeded
        // books and types.
        awaitTask(books.init());
        awaitTask(BillTypeManager::instance().init());
        drainEvents();
    }
    void TearDown() override
    {
        // These handlers live in a shared object and capture a test's local variables by
        // reference. They are cleared here, even after a failed ASSERT, so that no later test can
        // call into a finished one.
        themeSharePages().shareSuccess = {};
        themeSharePages().myShares = {};
        // The presenter is a member of this fixture, so the global pointer to it has to go before
        // the fixture does.
        setToastPresenter(nullptr);
        signInForTest(0);
        books.setAppBindings({});
        // Network objects are released while the fake server still exists, and before the base
        // class takes its own set-up down.
        EXPECT_TRUE(releaseNetworkAfterTest(HttpController::instance().network()));
        ManagerDatabaseTest::TearDown();
    }

    static QString confirmLabel(ThemeShareShareBillTypePage &page)
    {
        return page.actions()->confirmButton()->findChild<QLabel *>()->text();
    }
    // Returned as a set, so comparisons ignore the order in which types were chosen; tids() keeps
    // a list because there the display order is part of the check.
    static QSet<qint64> chosen(ThemeShareShareBillTypePage &page)
    {
        return page.shareController()->selectedTypeIds.get();
    }
    static QList<qint64> tids(const QList<BillTypeBean> &types)
    {
        QList<qint64> ids;
        for (const BillTypeBean &type : types)
            ids.append(type.tid.value_or(0));
        return ids;
    }

    BookManager &books = BookManager::instance();
    FakeServer server;
    // Built from the server, so it must stay declared after it.
    FakeThemeMarket market {server};
    RecordingToasts toasts;
};

TEST_F(ThemeShareShareBillTypePageTest, EveryTypeOfBookOneIsChosenInItsSection)
{
    ThemeShareShareBillTypePage page;
    EXPECT_EQ(page.shareController()->bookId.get(), 1);
    EXPECT_EQ(chosen(page), (QSet<qint64> {2001, 2002, 2003, 2004, 2005, 2006}));
    EXPECT_EQ(confirmLabel(page), QStringLiteral("分享（6）"));
    EXPECT_EQ(page.sectionSelectedCount(2), 4);
    EXPECT_EQ(page.sectionSelectedCount(1), 2);
    ASSERT_EQ(page.sectionHeaders().size(), 2);

    EXPECT_EQ(tids(page.topTypes(2)), (QList<qint64> {2001, 2004}));
    EXPECT_EQ(tids(page.topTypes(1)), (QList<qint64> {2005, 2006})) << "a parent of the other kind is not in the list";
    // 2005 also names 2001 as its parent but is of kind 1, so it is missing from this kind 2
    // family.
    EXPECT_EQ(tids(page.subTypes(2, BillTypeManager::instance().typeOfTid(2001))), (QList<qint64> {2002, 2003}));
    // Two cards for each section: 2001 and 2004, then 2005 and 2006.
    ASSERT_EQ(page.topCards().size(), 4);
    EXPECT_EQ(page.chips().size(), 2) << "only 餐饮 has chips";
}

TEST_F(ThemeShareShareBillTypePageTest, TogglesChooseASectionAFamilyOrOneType)
{
    ThemeShareShareBillTypePage page;
    page.toggleSection(2);
    EXPECT_EQ(chosen(page), (QSet<qint64> {2005, 2006})) << "the other section keeps its choice";
    EXPECT_EQ(confirmLabel(page), QStringLiteral("分享（2）"));
    page.toggleSection(2);
    EXPECT_EQ(chosen(page).size(), 6);

    const BillTypeBean food = BillTypeManager::instance().typeOfTid(2001);
    EXPECT_TRUE(page.familyWhollySelected(2, food));
    // A wholly chosen family is cleared: 2001, 2002 and 2003 go. 2005 stays although its parent is
    // 2001, because the family is taken within section 2.
    page.toggleFamily(2, food);
    EXPECT_EQ(chosen(page), (QSet<qint64> {2004, 2005, 2006}));
    // Puts back one of the three, leaving the family partly chosen. The next family toggle must
    // then fill it up, not clear it.
    page.toggleOne(2002);
    EXPECT_FALSE(page.familyWhollySelected(2, food));
    page.toggleFamily(2, food);
    EXPECT_TRUE(page.familyWhollySelected(2, food));
    page.toggleOne(2001);
    EXPECT_FALSE(chosen(page).contains(2001)) << "the top type alone";
    EXPECT_TRUE(chosen(page).contains(2002));

    // The chips and the select-all mark answer the keyboard.
    DialogTestWindow window;
    page.setParent(window.window.get());
    page.resize(600, 700);
    page.show();
    drainEvents();
    // The first chip is 2002, still chosen at this point, so the space key takes it out.
    QWidget *chip = page.chips().first();
    chip->setFocus();
    QTest::keyClick(chip, Qt::Key_Space);
    EXPECT_FALSE(chosen(page).contains(2002));
    // The page is a local object declared before the window, so the window is destroyed first and
    // would delete a page that is still its child. Detaching it prevents a double destruction.
    page.setParent(nullptr);
}

TEST_F(ThemeShareShareBillTypePageTest, AnotherBookReplacesTheChoiceAndABookWithoutTypesShowsTheEmptyView)
{
    ThemeShareShareBillTypePage page;
    std::optional<BillBookBean> answer = books.bookOf(1);
    // The chooser holds a reference to answer, so assigning a new book below changes what the next
    // chooseBook() receives.
    page.bookChooser = [&answer](QWidget *, ChooseType type,
                                 std::optional<BillBookBean>) -> QCoro::Task<std::optional<BillBookBean>> {
        EXPECT_EQ(type, ChooseType::all);
        co_return answer;
    };
    // Dropping 2001 leaves a trace: if choosing book 1 again reset the choice, 2001 would be back.
    page.toggleOne(2001);
    awaitTask(page.chooseBook());
    EXPECT_FALSE(chosen(page).contains(2001)) << "the same book again changes nothing";

    answer = books.bookOf(5);
    awaitTask(page.chooseBook());
    EXPECT_EQ(page.shareController()->bookId.get(), 5);
    EXPECT_EQ(chosen(page), (QSet<qint64> {2004, 2006}));
    EXPECT_EQ(confirmLabel(page), QStringLiteral("分享（2）"));

    answer = books.bookOf(6);
    awaitTask(page.chooseBook());
    EXPECT_NE(page.emptyView(), nullptr);
    EXPECT_TRUE(page.sectionHeaders().isEmpty());
    EXPECT_EQ(confirmLabel(page), QStringLiteral("分享"));
    // With nothing chosen, confirming ends in a toast and no request reaches the market.
    awaitTask(page.confirmShare());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请选择分享的分类"));
    EXPECT_TRUE(market.createdBodies().isEmpty());
}

TEST_F(ThemeShareShareBillTypePageTest, ASharedSetThanksThenLeavesForTheSharesPageWithoutAResult)
{
    QList<int> thanks;
    // Read each time the thanks handler runs, so setting it to false later changes the answer for
    // the last page.
    std::optional<bool> thanksAnswer = true;
    themeSharePages().shareSuccess = [&](QWidget *) -> QCoro::Task<std::optional<bool>> {
        thanks.append(1);
        co_return thanksAnswer;
    };
    int shares = 0;
    themeSharePages().myShares = [&shares](QWidget *) -> QCoro::Task<> {
        ++shares;
        co_return;
    };
    DialogTestWindow window;
    QCoro::Task<std::optional<bool>> opened = ThemeShareShareBillTypePage::open(window.window.get());
    auto *page = window.settledView<ThemeShareShareBillTypePage>();
    ASSERT_NE(page, nullptr);
    // Clears 2005 and 2006, so four of the six types are sent.
    page->toggleSection(1);
    clickCentre(page->actions()->confirmButton());
    const std::optional<bool> result = awaitTask(std::move(opened));
    EXPECT_FALSE(result.has_value()) << "the market keeps its list";
    // The page's result can arrive before the shares page is opened, so events are processed until
    // the counter moves.
    ASSERT_TRUE(processEventsUntil([&] { return shares == 1; }));
    EXPECT_EQ(thanks.size(), 1);
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("感谢您的分享，我们会尽快审核~"));
    ASSERT_EQ(market.createdBodies().size(), 1);
    const Json body = market.createdBodies().first();
    EXPECT_FALSE(body.contains("title"));
    ASSERT_TRUE(body.contains("bill_types"));
    EXPECT_EQ(body["bill_types"].size(), 4u) << body.dump();

    // A refusal keeps the page with its choice; "关闭" goes nowhere.
    market.refuse(QStringLiteral("theme_share/create_theme/"), QStringLiteral("今日分享次数已用完"));
    ThemeShareShareBillTypePage stays;
    awaitTask(stays.confirmShare());
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("今日分享次数已用完"));
    EXPECT_EQ(thanks.size(), 1);
    EXPECT_EQ(chosen(stays).size(), 6);
    thanksAnswer = false;
    ThemeShareShareBillTypePage closing;
    // No refusal is set again and this share gets its thanks, so the earlier one covered a single
    // request. The false answer then leaves the shares counter at 1.
    awaitTask(closing.confirmShare());
    EXPECT_EQ(thanks.size(), 2);
    EXPECT_EQ(shares, 1);
}

} // namespace
