/*
 * Checks the member chooser at two levels: sheets built directly, to read their lists and
 * callbacks, and sheets shown in a dialog window and worked by mouse and keyboard. The dialog
 * tests share one course: start `show` or `showMulti`, wait until the route has settled, act on
 * its grid, await the task for the answer, then wait until the window is clear before opening the
 * next one. The expected answers are the member ids that the fixture noted when it stored the
 * members.
 */
#include "widgets/sheet/member_choose_sheet.h"

#include "core/managers/member_manager.h"
#include "support/dialog_test_window.h"
#include "support/test_database.h"
#include "widgets/empty_view.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/chooser_pages.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

// Local members and the members of one shared book, written through the
// member manager into a fresh database.
class MemberChooseSheetTest : public FreshDatabaseTest
{
protected:
    // The base class has to prepare the database before the member manager starts on it. Every
    // `updateMember` answer must carry an id, as it is dereferenced at once.
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(MemberManager::instance().init());
        MemberManager &members = MemberManager::instance();
        for (const QString &name : {QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("Carol")}) {
            MemberBean member;
            member.name = name;
            localMids.append(*members.updateMember(member).mid);
        }
        MemberBean shared;
        shared.name = QStringLiteral("Dora");
        // The shared book's id keeps Dora out of the local list and puts her in the list of that
        // book.
        shared.sBid = QStringLiteral("sb-7");
        shared.sMid = QStringLiteral("sm-1");
        sharedMid = *members.updateMember(shared).mid;
        // The reload comes after the last write, so that the manager's list holds all four members
        // before a test reads it.
        members.reload();
    }
    void TearDown() override
    {
        // The opener set by a test captures a local variable of that test by reference, so it is
        // taken back before it could be called after the variable is gone.
        ChooserPages::setMemberManagerOpener({});
        FreshDatabaseTest::TearDown();
    }

    // Reduces members to ids, so that whole lists can be compared, order included. A member
    // without an id becomes -1, which differs from the 0 of the "不选择" entry.
    static QList<qint64> mids(const QList<MemberBean> &members)
    {
        QList<qint64> ids;
        for (const MemberBean &member : members)
            ids.append(member.mid.value_or(-1));
        return ids;
    }

    // In the order Alice, Bob, Carol, which is also the order in which the sheet has to list them.
    QList<qint64> localMids;
    qint64 sharedMid = 0;
};

TEST_F(MemberChooseSheetTest, ListsTheLocalOrTheSharedBooksMembers)
{
    EXPECT_EQ(mids(MemberChooseSheet::membersOf(std::nullopt)), localMids);
    EXPECT_EQ(mids(MemberChooseSheet::membersOf(QString())), localMids) << "an empty shared book id is local";
    EXPECT_EQ(mids(MemberChooseSheet::membersOf(QStringLiteral("sb-7"))), QList<qint64> {sharedMid});
    EXPECT_TRUE(MemberChooseSheet::membersOf(QStringLiteral("sb-unknown")).isEmpty());

    MemberChooseSheet::Options options;
    MemberChooseSheet withNone(options);
    // The entry for no member comes first and shifts the others by one: Alice is item 1 of the
    // list but `localMids[0]`. `mustChoose` leaves the entry out, and the two counts agree again.
    EXPECT_EQ(mids(withNone.listed()), (QList<qint64> {0, localMids[0], localMids[1], localMids[2]}));
    EXPECT_EQ(withNone.listed().first().name, QStringLiteral("不选择"));
    options.mustChoose = true;
    MemberChooseSheet without(options);
    EXPECT_EQ(mids(without.listed()), localMids);
}

TEST_F(MemberChooseSheetTest, SingleChooserPicksWithTheKeyboard)
{
    DialogTestWindow window;
    MemberChooseSheet::ShowOptions request;
    QCoro::Task<std::optional<MemberBean>> picked = MemberChooseSheet::show(window.get(), request);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *title = route->findChild<QWidget *>(QStringLiteral("ZyDialogTitle"));
    ASSERT_NE(title, nullptr);
    auto *sheet = route->findChild<MemberChooseSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("MemberChooseTitle")), nullptr) << "the dialog draws the title";
    ChooserGrid *grid = sheet->grid();
    ASSERT_NE(grid, nullptr);
    // The grid gets the focus through the event loop; keys sent earlier could miss it.
    ASSERT_TRUE(processEventsUntil([grid] { return grid->hasFocus(); }));
    QTest::keyClicks(grid, QStringLiteral("bo"));
    // The filter ignores case and keeps the numbering of the full list: after "不选择" at 0 and Alice
    // at 1, Bob stays item 2 although he is the one item shown.
    EXPECT_EQ(grid->visibleItems(), QList<int> {2});
    QTest::keyClick(grid, Qt::Key_Return);
    const std::optional<MemberBean> result = awaitTask(std::move(picked));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mid, std::optional<qint64>(localMids[1]));
    window.waitUntilClear();

    // "不选择" answers member id 0; the home card's form keeps its own title.
    request.enableLimitSize = true;
    QCoro::Task<std::optional<MemberBean>> none = MemberChooseSheet::show(window.get(), request);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    sheet = route->findChild<MemberChooseSheet *>();
    ASSERT_NE(sheet, nullptr);
    auto *ownTitle = sheet->findChild<QLabel *>(QStringLiteral("MemberChooseTitle"));
    ASSERT_NE(ownTitle, nullptr);
    EXPECT_EQ(ownTitle->text(), QStringLiteral("选择成员"));
    EXPECT_NE(sheet->findChild<QWidget *>(QStringLiteral("MemberChooseBack")), nullptr);
    grid = sheet->grid();
    ASSERT_TRUE(processEventsUntil([grid] { return grid->hasFocus(); }));
    // Home moves to the first item, which is "不选择" as nothing is filtered here, and Space picks
    // it. The answer is a member with id 0, not an empty optional, so a caller can tell it from a
    // dismissal.
    QTest::keyClick(grid, Qt::Key_Home);
    QTest::keyClick(grid, Qt::Key_Space);
    const std::optional<MemberBean> chosenNone = awaitTask(std::move(none));
    ASSERT_TRUE(chosenNone);
    EXPECT_EQ(chosenNone->mid, std::optional<qint64>(0));
    window.waitUntilClear();

    // Escape closes without a member.
    request.enableLimitSize = false;
    QCoro::Task<std::optional<MemberBean>> closed = MemberChooseSheet::show(window.get(), request);
    ASSERT_NE(window.settledTop(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(closed)), std::nullopt);
    window.waitUntilClear();
}

TEST_F(MemberChooseSheetTest, MultiChooserTicksAndConfirmsInListOrder)
{
    DialogTestWindow window;
    // Carol is ticked beforehand through her id, so the chooser opens with one tick.
    QCoro::Task<std::optional<QList<MemberBean>>> picked
        = MemberChooseSheet::showMulti(window.get(), std::nullopt, {localMids[2]}, QStringLiteral("默认成员"));
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *sheet = route->findChild<MemberChooseSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(mids(sheet->listed()), localMids) << "no 不选择 entry";
    ChooserGrid *grid = sheet->grid();
    ASSERT_TRUE(processEventsUntil([grid] { return grid->hasFocus(); }));
    QTest::keyClick(grid, Qt::Key_Home);
    QTest::keyClick(grid, Qt::Key_Space);
    // The ticks are kept in the order they were made, Carol before Alice, while the confirmed
    // result below follows the list: Alice, then Carol.
    EXPECT_EQ(sheet->tickedMids(), (QList<qint64> {localMids[2], localMids[0]}));
    // Enter goes to "确 定", not to the focused cell.
    QTest::keyClick(grid, Qt::Key_Return);
    const std::optional<QList<MemberBean>> result = awaitTask(std::move(picked));
    ASSERT_TRUE(result);
    EXPECT_EQ(mids(*result), (QList<qint64> {localMids[0], localMids[2]}));
    window.waitUntilClear();
}

TEST_F(MemberChooseSheetTest, MemberManagerOnlyForLocalMembers)
{
    int opened = 0;
    bool popupClosedFirst = false;
    ChooserPages::setMemberManagerOpener([&opened](QWidget *) -> QCoro::Task<> {
        ++opened;
        co_return;
    });
    DialogTestWindow window;
    QCoro::Task<std::optional<MemberBean>> local = MemberChooseSheet::show(window.get(), {});
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    QWidget *manager = route->findChild<QWidget *>(QStringLiteral("MemberManagerButton"));
    ASSERT_NE(manager, nullptr);
    clickCentre(manager);
    // The count is checked without processing events, so the opener has to be started within the
    // click.
    EXPECT_EQ(opened, 1);
    window.pressEscape();
    awaitTask(std::move(local));
    window.waitUntilClear();

    MemberChooseSheet::ShowOptions shared;
    shared.sBid = QStringLiteral("sb-7");
    QCoro::Task<std::optional<MemberBean>> inBook = MemberChooseSheet::show(window.get(), shared);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->findChild<QWidget *>(QStringLiteral("MemberManagerButton")), nullptr);
    window.pressEscape();
    awaitTask(std::move(inBook));
    window.waitUntilClear();

    // A shared book without members says so, with nothing to add.
    MemberChooseSheet::Options empty;
    // The book id matches no stored member, which gives the empty view. Its `bottom` slot stays
    // null.
    empty.sBid = QStringLiteral("sb-unknown");
    MemberChooseSheet emptyShared(empty);
    ASSERT_NE(emptyShared.emptyView(), nullptr);
    EXPECT_EQ(emptyShared.emptyView()->titleText(), QStringLiteral("账本中没有成员信息"));
    EXPECT_EQ(emptyShared.emptyView()->options().bottom, nullptr);

    // The bill editor's pop-up closes before the manager opens.
    MemberChooseSheet::Options hosted;
    // `opened` is still 1 from the button click above. The closer notes whether it is 1 when
    // called; had the manager opened first it would be 2 and the flag would stay false.
    hosted.hostPopupCloser = [&] { popupClosedFirst = opened == 1; };
    MemberChooseSheet sheet(hosted);
    sheet.openMemberManager();
    EXPECT_TRUE(popupClosedFirst);
    EXPECT_EQ(opened, 2);
}

TEST_F(MemberChooseSheetTest, OnResultTakesThePickInsteadOfTheDialog)
{
    QList<qint64> heard;
    MemberChooseSheet::Options options;
    options.onResult = [&heard](const MemberBean &member) { heard.append(member.mid.value_or(-1)); };
    MemberChooseSheet sheet(options);
    // Item 1 is Alice, since "不选择" holds item 0. The sheet stands without a dialog here, so the
    // callback is the way the pick gets out.
    sheet.tap(1);
    EXPECT_EQ(heard, QList<qint64> {localMids[0]});
}

} // namespace
