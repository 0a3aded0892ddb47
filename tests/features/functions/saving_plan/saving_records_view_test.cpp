// The saving-plan records as cells and rows by keys and clicks: the arrows,
// Home and End and the edges, Enter and Space opening the current record, a
// click opening the record under it, Tab leaving, what assistive tools read,
// and changed records patching their rows without a new list.
#include "features/functions/saving_plan/saving_records_view.h"

#include "common/num_extension.h"
#include "support/dialog_test_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The add cell, then seven slots over three years: 0, 1 and 3 saved, 2
// taken out, 4 to 6 pending; 1 carries a remark.
QList<SavingRecord> savingViewRecords()
{
    QList<SavingRecord> records;
    SavingRecord add;
    add.index = -1;
    records.append(add);
    for (int i = 0; i < 7; ++i) {
        SavingRecord record;
        record.index = i;
        record.money = 100 + i * 25.5;
        record.date = QDateTime(QDate(2025 + i / 3, 3 + i, 5), QTime(9, 0));
        record.isTodo = i >= 4;
        record.withdraw = i == 2;
        if (i == 1)
            record.remark = QStringLiteral("年终奖");
        if (!record.isTodo)
            record.savedDate = record.date;
        records.append(record);
    }
    return records;
}

class SavingRecordsViewTest : public ::testing::Test
{
protected:
    SavingRecordsView *shownView(bool grid)
    {
        plan.savingId = 3;
        auto *view = new SavingRecordsView(window.get());
        view->resize(460, 10);
        view->setRecords(plan, savingViewRecords(), 1, grid);
        view->setOnTap([this](const SavingRecord &record) { tapped.append(record.index); });
        auto *after = new QLineEdit(window.get());
        after->move(0, 900);
        view->show();
        after->show();
        window.get()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        view->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(view->hasFocus());
        return view;
    }

    DialogTestWindow window;
    SavingBankBean plan;
    QList<qint64> tapped;
};

TEST_F(SavingRecordsViewTest, TheKeysWalkTheGridAndTheListAndOpenTheCurrentRecord)
{
    SavingRecordsView *grid = shownView(true);
    const int columns = grid->columns();
    ASSERT_EQ(columns, 4);
    struct Step
    {
        Qt::Key key;
        int current;
    };
    // Down a line, Up back; at the last line Down stays; End and Home.
    for (const Step &step :
         {Step {Qt::Key_Right, 1}, Step {Qt::Key_Down, 5}, Step {Qt::Key_Down, 5}, Step {Qt::Key_Up, 1},
          Step {Qt::Key_End, 7}, Step {Qt::Key_Home, 0}, Step {Qt::Key_Left, 0}}) {
        QTest::keyClick(grid, step.key);
        EXPECT_EQ(grid->current(), step.current) << step.key;
    }
    QTest::keyClick(grid, Qt::Key_Space);
    QTest::keyClick(grid, Qt::Key_End);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(tapped, (QList<qint64> {-1, 6}));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_FALSE(grid->hasFocus());
    delete grid;

    // The list passes over its add cell, which has no row; Left and Right are
    // not its keys.
    tapped.clear();
    SavingRecordsView *list = shownView(false);
    EXPECT_EQ(list->current(), 1) << "the add cell is passed over";
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->current(), 2);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->current(), 2);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->current(), 1);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(tapped, (QList<qint64> {0}));
}

TEST_F(SavingRecordsViewTest, AClickOpensTheRecordUnderItAndEveryRecordIsNamed)
{
    for (const bool form : {true, false}) {
        tapped.clear();
        SavingRecordsView *view = shownView(form);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->itemRect(3).center());
        EXPECT_EQ(tapped, (QList<qint64> {2})) << form;
        EXPECT_EQ(view->current(), 3);
        // Between two cells of the grid nothing opens.
        if (form) {
            QTest::mouseClick(
                view->viewport(), Qt::LeftButton, {},
                QPoint(view->itemRect(1).right() + SavingRecordsView::kCellGap / 2, view->itemRect(1).center().y()));
            EXPECT_EQ(tapped.size(), 1);
        }
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(face, nullptr);
        ASSERT_EQ(face->childCount(), 8);
        EXPECT_EQ(face->child(0)->text(QAccessible::Name), QStringLiteral("存一笔"));
        const QString taken = face->child(3)->text(QAccessible::Name);
        EXPECT_TRUE(taken.contains(QStringLiteral("已取出"))) << taken.toStdString();
        EXPECT_TRUE(taken.contains(NumExtension::numCurrencyWithCode(151))) << taken.toStdString();
        EXPECT_TRUE(face->child(5)->text(QAccessible::Name).contains(QStringLiteral("待存入")));
        EXPECT_EQ(face->child(2)->text(QAccessible::Description), QStringLiteral("2025.04.05 年终奖"));
        delete view;
    }
}

TEST_F(SavingRecordsViewTest, AChangedRecordPatchesItsRowAndItsYearsDividerWithoutANewList)
{
    SavingRecordsView *list = shownView(false);
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(list->model(), &QAbstractItemModel::dataChanged);
    const auto changedRows = [&changes] {
        QList<int> rows;
        for (const QList<QVariant> &change : changes)
            rows.append(change.at(0).toModelIndex().row());
        changes.clear();
        return rows;
    };
    // A remark changes its row alone.
    QList<SavingRecord> records = savingViewRecords();
    records[5].remark = QStringLiteral("补上");
    list->setRecords(plan, records, 1, false);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changedRows(), (QList<int> {5}));
    // An amount changes its row and the row carrying its year's sum (2026
    // starts at slot 3, row 4).
    records[6].money = 500;
    list->setRecords(plan, records, 1, false);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changedRows(), (QList<int> {4, 6}));
    EXPECT_DOUBLE_EQ(list->dividerOf(4)->second, 176.5 + 202 + 500);
    // Another record count is a new list.
    records.removeLast();
    list->setRecords(plan, records, 1, false);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(list->model()->rowCount(), 7);
}

} // namespace
