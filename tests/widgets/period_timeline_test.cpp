// The painted period list: row geometry with chips, lazy rows, and what the
// mouse and the keys reach in and out of edit mode.
#include "widgets/period_timeline.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

PeriodTimelineRow timelineTestRow(int index)
{
    PeriodTimelineRow row;
    row.title = QStringLiteral("%1期").arg(index + 1);
    row.total = QStringLiteral("100.00");
    row.breakdown = QStringLiteral("本金 90.00    利息 10.00");
    if (index == 1)
        row.chips = {QStringLiteral("利率更变为 3.85%"), QStringLiteral("贷款期数更变为 300期")};
    return row;
}

class PeriodTimelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(380, 10);
        view.setRows(3, [this](int index) {
            ++built;
            return timelineTestRow(index);
        }, [](int index) { return index == 1; });
        view.resize(380, view.height());
    }

    PeriodTimelineView view;
    int built = 0;
};

TEST_F(PeriodTimelineTest, RowsWithChipsAreTallerAndRowsAreBuiltWhenAskedFor)
{
    // Only the row with chips was built, to lay its chips out.
    EXPECT_EQ(built, 1);
    EXPECT_EQ(view.height(), 3 * PeriodTimelineView::kRowHeight + PeriodTimelineView::kChipsHeight);
    EXPECT_EQ(view.rowRect(1).height(), PeriodTimelineView::kRowHeight + PeriodTimelineView::kChipsHeight);
    EXPECT_EQ(view.rowAt(view.rowRect(2).top()), 2);
    EXPECT_EQ(view.rowAt(view.height()), -1);
    EXPECT_EQ(view.row(2).title, QStringLiteral("3期"));
    view.row(2);
    EXPECT_EQ(built, 2);
    // Too narrow for both chips: they wrap onto a second line.
    view.show();
    view.resize(250, view.height());
    EXPECT_EQ(view.rowRect(1).height(), PeriodTimelineView::kRowHeight + 2 * PeriodTimelineView::kChipsHeight);
    EXPECT_EQ(view.height(), 3 * PeriodTimelineView::kRowHeight + 2 * PeriodTimelineView::kChipsHeight);
}

TEST_F(PeriodTimelineTest, ClicksReachTheBreakdownOutsideEditModeAndTheRowAndChipsInIt)
{
    QSignalSpy totals(&view, &PeriodTimelineView::totalActivated);
    QSignalSpy breakdowns(&view, &PeriodTimelineView::breakdownActivated);
    QSignalSpy chips(&view, &PeriodTimelineView::chipRemoved);
    const int right = int(PeriodTimelineView::kMarkerX) + 40;
    // Row 0: the breakdown line, then the total line.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(right, 40));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(right, 15));
    ASSERT_EQ(breakdowns.size(), 1);
    EXPECT_EQ(breakdowns.first().first().toInt(), 0);
    EXPECT_EQ(totals.size(), 1);
    // A chip outside edit mode does nothing.
    const int chipY = view.rowRect(1).top() + 40;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(int(PeriodTimelineView::kMarkerX) + 24, chipY));
    EXPECT_EQ(chips.size(), 0);
    EXPECT_EQ(breakdowns.size(), 1);

    view.setEditMode(true);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(int(PeriodTimelineView::kMarkerX) + 24, chipY));
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips.first().at(0).toInt(), 1);
    EXPECT_EQ(chips.first().at(1).toInt(), 0);
    // Anywhere else on a row in edit mode is the row's total.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(20, view.rowRect(2).top() + 40));
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals.last().first().toInt(), 2);
}

TEST_F(PeriodTimelineTest, KeysWalkTheRowsActAndRemoveAPickedChip)
{
    QSignalSpy totals(&view, &PeriodTimelineView::totalActivated);
    QSignalSpy breakdowns(&view, &PeriodTimelineView::breakdownActivated);
    QSignalSpy chips(&view, &PeriodTimelineView::chipRemoved);
    view.show();
    view.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return view.hasFocus(); }, 2000));
    EXPECT_EQ(view.currentRow(), 0);
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_EQ(view.currentRow(), 1);
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(breakdowns.size(), 1);
    EXPECT_EQ(breakdowns.first().first().toInt(), 1);
    // Delete removes nothing outside edit mode, nor without a picked chip.
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Delete);
    EXPECT_EQ(chips.size(), 0);
    view.setEditMode(true);
    QTest::keyClick(&view, Qt::Key_Delete);
    ASSERT_EQ(chips.size(), 1);
    EXPECT_EQ(chips.first().at(1).toInt(), 1);
    QTest::keyClick(&view, Qt::Key_Enter);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals.first().first().toInt(), 1);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentRow(), 2);
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.currentRow(), 1);
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(view.currentRow(), 2);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(view.currentRow(), 0);

    // What assistive tools see: a row per period, named by it and described
    // by its total, its chips and its breakdown.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->childCount(), 3);
    EXPECT_EQ(face->child(1)->text(QAccessible::Name), QStringLiteral("2期"));
    const QString described = face->child(1)->text(QAccessible::Description);
    EXPECT_TRUE(described.contains(QStringLiteral("100.00")) && described.contains(QStringLiteral("3.85%"))
                && described.contains(QStringLiteral("利息 10.00")))
        << described.toStdString();
}

} // namespace
