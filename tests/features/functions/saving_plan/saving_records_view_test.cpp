// The records of a plan's tab as a list view: the keys, the pointer and
// what assistive tools read, in both forms, and a changed record that
// patches its row alone.
#include "features/functions/saving_plan/saving_records_view.h"

#include "common/clock.h"
#include "support/scoped_time_zone.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QDateTime recordAt(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(10, 0));
}

// The add cell, then deposits over two years, the last still to be made.
QList<SavingRecord> someRecords()
{
    QList<SavingRecord> records;
    SavingRecord add;
    add.index = -1;
    records.append(add);
    for (int i = 0; i < 9; ++i) {
        SavingRecord record;
        record.index = i;
        record.date = recordAt(2024 + i / 6, 1 + i % 6, 3);
        record.money = 10 * (i + 1);
        record.isTodo = i == 8;
        records.append(record);
    }
    return records;
}

class SavingRecordsViewTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        window.resize(576, 1400);
        view = new SavingRecordsView(&window);
        after = new QPushButton(QStringLiteral("after"), &window);
        after->move(0, 1350);
        view->setGeometry(8, 0, 560, 100);
        view->setOnTap([this](const SavingRecord &record) { tapped.append(record.index); });
        plan.savingId = 1;
        plan.name = QStringLiteral("plan");
        view->setRecords(plan, someRecords(), 1, GetParam());
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    const ScopedFixedClock clock {recordAt(2025, 5, 20)};
    ScopedTimeZone zone {"Europe/Berlin"};
    QWidget window;
    SavingRecordsView *view = nullptr;
    QPushButton *after = nullptr;
    SavingBankBean plan;
    QList<qint64> tapped;
};

TEST_P(SavingRecordsViewTest, KeysWalkTheRecordsAndOpenThem)
{
    const bool grid = GetParam();
    const int columns = view->columns();
    view->setFocus(Qt::TabFocusReason);
    // The list's add cell has no row: the keyboard starts past it.
    EXPECT_EQ(view->current(), grid ? 0 : 1);
    struct Step
    {
        int key;
        int index;
    };
    const QList<Step> steps = grid
        ? QList<Step> {{Qt::Key_End, 9},        {Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 1 + columns},
                       {Qt::Key_Left, columns}, {Qt::Key_Up, 0}}
        : QList<Step> {{Qt::Key_End, 9},   {Qt::Key_Home, 1}, {Qt::Key_Down, 2},
                       {Qt::Key_Right, 2}, {Qt::Key_Up, 1},   {Qt::Key_Up, 1}};
    for (const Step &step : steps) {
        QTest::keyClick(view, Qt::Key(step.key));
        EXPECT_EQ(view->current(), step.index) << step.key;
    }
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Space);
    const qint64 opened = view->records().at(view->current()).index;
    EXPECT_EQ(tapped, (QList<qint64> {opened, opened}));
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "Tab leaves the records";
}

TEST_P(SavingRecordsViewTest, APointerOpensTheRecordUnderItAndMarksItAlone)
{
    const QRect third = view->itemRect(3);
    ASSERT_FALSE(third.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(tapped, QList<qint64> {view->records().at(3).index});
    EXPECT_EQ(view->current(), 3);
    // Between two records (the gap of the grid, a year's divider of the
    // list) nothing opens.
    const QPoint between
        = GetParam() ? QPoint(third.right() + 4, third.center().y()) : QPoint(20, view->itemRect(7).top() - 10);
    if (!GetParam())
        ASSERT_TRUE(view->dividerOf(7).has_value());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, between);
    EXPECT_EQ(tapped.size(), 1);

    QTest::mouseMove(view->viewport(), view->itemRect(2).center());
    EXPECT_EQ(view->hoveredRow(), 2);
    QTest::mouseMove(view->viewport(), view->itemRect(5).center());
    EXPECT_EQ(view->hoveredRow(), 5);
    QTest::mouseMove(view->viewport(), between);
    EXPECT_EQ(view->hoveredRow(), -1);
}

TEST_P(SavingRecordsViewTest, RecordsAreNamedAndAChangedOnePatchesItsRow)
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 10);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("存一笔"));
    EXPECT_TRUE(list->child(2)->text(QAccessible::Name).contains(QStringLiteral("20.00")));
    EXPECT_TRUE(list->child(2)->text(QAccessible::Description).contains(QStringLiteral("2024.02.03")));
    EXPECT_TRUE(list->child(9)
                    ->text(GetParam() ? QAccessible::Name : QAccessible::Description)
                    .contains(QStringLiteral("待存入")));

    QSignalSpy changed(&view->recordsModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&view->recordsModel(), &QAbstractItemModel::modelReset);
    QList<SavingRecord> records = someRecords();
    records[9].isTodo = false;
    records[9].savedDate = recordAt(2025, 3, 4);
    records[9].money = 95;
    view->setRecords(plan, records, 1, GetParam());
    EXPECT_EQ(reset.size(), 0);
    // The record and, in the list, the divider above the year's first record
    // with the year's new sum.
    QList<int> rows;
    for (const QList<QVariant> &signal : changed)
        rows.append(signal.at(0).toModelIndex().row());
    const QList<int> patched = GetParam() ? QList<int> {9} : QList<int> {7, 9};
    EXPECT_EQ(rows, patched);
    EXPECT_TRUE(list->child(9)
                    ->text(GetParam() ? QAccessible::Name : QAccessible::Description)
                    .contains(QStringLiteral("已存入")));

    // Another tab is other rows.
    view->setRecords(plan, records.mid(1), 0, GetParam());
    EXPECT_EQ(reset.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(GridAndList, SavingRecordsViewTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Grid" : "List");
                         });

} // namespace
