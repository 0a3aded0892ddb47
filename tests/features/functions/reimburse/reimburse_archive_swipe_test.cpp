// Archiving and bringing back by swiping, as a person does it in a real
// window: a drag to the left on an archived bill or on a project opens the
// row's one button, a click on it moves the record and the record shows on
// its tab again; the keyboard reaches the same buttons; the hint above the
// archived list stays closed once closed; a theme switch while it is open.
#include "features/functions/reimburse/reimburse_bill_list.h"
#include "features/functions/reimburse/reimburse_group_card.h"
#include "features/functions/reimburse/reimburse_manager_page.h"

#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/click_sound_recorder.h"
#include "support/reimburse_page_fixture.h"
#include "support/swipe_rows.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_gesture_detector.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace ReimburseArchiveSwipeTests {

class ReimburseArchiveSwipeTest : public ReimbursePageFixture
{
protected:
    static void archiveBills(const QList<qint64> &rids)
    {
        awaitTask(KVManager::instance().write(QStringLiteral("kv_archived_reimburse"),
                                              ReimburseController::archivedIdsText(rids)));
    }
    // A project holding one pending bill, archived when asked.
    static qint64 project(const QString &name, bool archived)
    {
        CommonGroupBean group;
        group.type = 1;
        group.name = name;
        if (archived)
            group.del = 1;
        const qint64 id = *CommonGroupManager::instance().updateGroup(group).cmgid;
        CommonGroupManager::instance().reload();
        pendingBill(40, 6, id);
        return id;
    }
    static std::optional<int> delOf(qint64 id)
    {
        CommonGroupManager::instance().reload();
        const std::optional<CommonGroupBean> row = CommonGroupManager::instance().groupOf(id);
        return row ? row->del : std::nullopt;
    }
    static QList<qint64> shownGroupIds(const ReimburseManagerPage &page)
    {
        QList<qint64> ids;
        for (const ReimburseGroup &group : page.content().groups)
            ids.append(group.bean.cmgid.value_or(-1));
        return ids;
    }
    // The centre of the one button at the end of an open row.
    static QPoint buttonCentre(ReimburseBillList *list, int row)
    {
        const QRect place = list->rowRect(row);
        return {place.right() - SwipeActionCell::kButtonGap - SwipeActionCell::kButtonSize / 2, place.center().y()};
    }
};

TEST_F(ReimburseArchiveSwipeTest, SwipingAnArchivedBillAndTappingItsButtonBringsItBack)
{
    const qint64 kept = pendingBill(12, 4);
    const qint64 back = pendingBill(30, 5);
    archiveBills({back});
    ClickSoundRecorder sounds;
    ArchivedReimburseManagerPage page(std::nullopt);
    showInWindow(page);
    ASSERT_TRUE(processEventsUntil([&] { return page.reimburseBillCount() == 1; }));
    auto *list = page.findChild<ReimburseBillList *>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->ridAt(0), back);
    ASSERT_EQ(list->actionsAt(0).size(), 1);
    EXPECT_EQ(list->actionsAt(0).first().label, QStringLiteral("取消归档"));

    EXPECT_FALSE(list->actionsShown(0));
    swipeListRow(list, 0);
    ASSERT_TRUE(list->actionsShown(0));
    EXPECT_GT(list->slideOf(0), 0) << "the row gives way for its button";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonCentre(list, 0));
    EXPECT_EQ(sounds.sounds(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return page.reimburseBillCount() == 0; }));

    ReimburseManagerPage pending(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return pending.reimburseBillCount() == 2; })) << kept;
}

// On the reimbursements page a swipe archives a project; on the archived
// page a swipe on any project, not only the first, brings it back.
TEST_F(ReimburseArchiveSwipeTest, SwipingAProjectArchivesItAndSwipingItThereBringsItBack)
{
    const qint64 trip = project(QStringLiteral("trip"), false);
    const qint64 office = project(QStringLiteral("office"), true);
    ClickSoundRecorder sounds;
    {
        ReimburseManagerPage page(std::nullopt);
        showInWindow(page);
        ASSERT_EQ(shownGroupIds(page), (QList<qint64> {trip}));
        auto *cell = page.findChild<SwipeActionCell *>(QStringLiteral("reimburseGroupCell_%1").arg(trip));
        ASSERT_NE(cell, nullptr);
        swipeCellRow(cell);
        ASSERT_TRUE(cell->actionsShown());
        ASSERT_EQ(cell->actionButtons().size(), 1);
        QAbstractButton *archive = cell->actionButtons().first();
        EXPECT_EQ(archive->accessibleName(), QStringLiteral("归档"));
        QTest::mouseClick(archive, Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return delOf(trip) == 1; }));
        EXPECT_EQ(sounds.sounds(), 1);
        ASSERT_TRUE(processEventsUntil([&] { return shownGroupIds(page).isEmpty(); }));
        EXPECT_EQ(page.findChild<SwipeActionCell *>(QStringLiteral("reimburseGroupCell_%1").arg(trip)), nullptr);
    }

    ArchivedReimburseManagerPage archived(std::nullopt);
    showInWindow(archived);
    ASSERT_EQ(shownGroupIds(archived).size(), 2);
    // The second row: the one that was not archived first.
    const qint64 second = shownGroupIds(archived).at(1);
    auto *cell = archived.findChild<SwipeActionCell *>(QStringLiteral("reimburseGroupCell_%1").arg(second));
    ASSERT_NE(cell, nullptr);
    swipeCellRow(cell);
    ASSERT_TRUE(cell->actionsShown());
    EXPECT_EQ(cell->actionButtons().first()->accessibleName(), QStringLiteral("取消归档"));
    QTest::mouseClick(cell->actionButtons().first(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !delOf(second).has_value(); }));
    EXPECT_EQ(sounds.sounds(), 2);
    ASSERT_TRUE(processEventsUntil([&] { return shownGroupIds(archived).size() == 1; }));
    EXPECT_NE(shownGroupIds(archived).first(), second);

    ReimburseManagerPage again(std::nullopt);
    EXPECT_TRUE(shownGroupIds(again).contains(second)) << "back on the pending tab: " << office;
}

// The keyboard reaches the same buttons: Tab visits an archived bill and
// then its button, Space presses it; Delete on a project row presses its.
TEST_F(ReimburseArchiveSwipeTest, TheKeyboardReachesTheButtonsBehindTheRows)
{
    const qint64 office = project(QStringLiteral("office"), true);
    const qint64 back = pendingBill(30, 5);
    archiveBills({back});
    ArchivedReimburseManagerPage page(std::nullopt);
    showInWindow(page);
    ASSERT_TRUE(processEventsUntil([&] { return page.reimburseBillCount() == 1; }));
    auto *list = page.findChild<ReimburseBillList *>();
    ASSERT_NE(list, nullptr);
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->focusedAction(), -1);
    EXPECT_TRUE(list->actionsShown(0)) << "the keyboard on a row shows its button";
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->focusedAction(), 0);
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return page.reimburseBillCount() == 0; }));

    auto *cell = page.findChild<SwipeActionCell *>(QStringLiteral("reimburseGroupCell_%1").arg(office));
    ASSERT_NE(cell, nullptr);
    cell->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    ASSERT_TRUE(processEventsUntil([&] { return !delOf(office).has_value(); }));
}

TEST_F(ReimburseArchiveSwipeTest, TheHintAboveTheArchiveStaysClosedOnceClosed)
{
    {
        ArchivedReimburseManagerPage page(std::nullopt);
        showInWindow(page);
        auto *tip = page.findChild<TipView *>(QStringLiteral("reimburseArchivedBillsTip"));
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->text(), QStringLiteral("侧滑可取消归档"));
        ASSERT_TRUE(tip->isVisible());
        ZyGestureDetector *close = tip->closeControl();
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        ASSERT_TRUE(processEventsUntil([tip] { return !tip->isVisible(); }));
    }
    ArchivedReimburseManagerPage reopened(std::nullopt);
    showInWindow(reopened);
    auto *tip = reopened.findChild<TipView *>(QStringLiteral("reimburseArchivedBillsTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->isShown());
    EXPECT_FALSE(tip->isVisible());
    // The reimbursements page itself has no such hint.
    ReimburseManagerPage pending(std::nullopt);
    EXPECT_EQ(pending.findChild<TipView *>(QStringLiteral("reimburseArchivedBillsTip")), nullptr);
}

// A theme switch while a row stands open: the row is drawn in the new
// theme's colours and its button stays where it was.
TEST_F(ReimburseArchiveSwipeTest, AThemeSwitchRecoloursAnOpenArchivedRow)
{
    useDarkAppearance(false);
    archiveBills({pendingBill(30, 5)});
    ArchivedReimburseManagerPage page(std::nullopt);
    showInWindow(page);
    ASSERT_TRUE(processEventsUntil([&] { return page.reimburseBillCount() == 1; }));
    auto *list = page.findChild<ReimburseBillList *>();
    ASSERT_NE(list, nullptr);
    swipeListRow(list, 0);
    ASSERT_TRUE(list->actionsShown(0));
    const auto shades = [&] {
        drainEvents();
        const QImage rows = list->grab().toImage();
        const QRect row = list->rowRect(0);
        const QColor button = rows.pixelColor(buttonCentre(list, 0) + QPoint(0, SwipeActionCell::kButtonSize / 2 - 4));
        return std::pair(rows.pixelColor(row.center().x(), row.top() + 3).lightness(), button);
    };
    const auto [lightRow, lightButton] = shades();
    useDarkAppearance(true);
    const auto [darkRow, darkButton] = shades();
    EXPECT_GT(lightRow, 128);
    EXPECT_LT(darkRow, 128);
    EXPECT_TRUE(list->actionsShown(0));
    // The button keeps its blue in both themes.
    for (const QColor &button : {lightButton, darkButton})
        EXPECT_GT(button.blue(), button.red() + 60) << button.name().toStdString();
}

} // namespace ReimburseArchiveSwipeTests
