// The category layout sheet: the font size range, the switch stored at
// once, and the layout stored on confirm.
#include "widgets/sheet/type_choose_setting_sheet.h"

#include "app/data_center.h"
#include "common/toast.h"
#include "core/managers/bill_type_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/queued_number_dialog.h"
#include "support/recording_toasts.h"
#include "support/settings_database_test.h"
#include "support/test_environment.h"
#include "widgets/bill_edit_type_widget.h"
#include "widgets/zy_cupertino_switch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// desktop() reads the profile held in memory and storedExt() the JSON in the key-value store, so a
// test can tell a changed setting from one that has also been written.
class TypeChooseSettingSheetTest : public SettingsDatabaseTest
{
protected:
    static std::optional<PcSetting> desktop() { return DataCenter::instance().profile().get().ext_setting.pcSetting; }
    static nlohmann::ordered_json storedExt()
    {
        // Returned by value: a snapshot, to be asked for again after each change.
        return KeyValueStore::instance().read(QStringLiteral("kStorageProfile"))["ext_setting"];
    }

    DialogTestWindow window;
};

TEST_F(TypeChooseSettingSheetTest, FontSizesOutsideEightToEighteenAreRefused)
{
    QueuedNumberDialog numbers;
    TypeChooseSettingSheet sheet;
    // The rows build on one another, since all of them work on the same profile. 18 is stored
    // first, so the refused 18.5 and 7 both leave 18 behind; 8 then shows that the lower bound
    // itself is allowed, and 12.5 that fractions are.
    const struct
    {
        double entered;
        double stored;
        bool refused;
    } cases[] = {{18, 18, false}, {18.5, 18, true}, {7, 18, true}, {8, 8, false}, {12.5, 12.5, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entered);
        // Without this, the refusal of 7 would still be in the list when 8 expects none.
        toasts.messages.clear();
        numbers.answers = {c.entered};
        awaitTask(sheet.chooseFontSize());
        ASSERT_TRUE(desktop().has_value());
        EXPECT_EQ(desktop()->typeFontSize, c.stored);
        EXPECT_EQ(toasts.messages.contains(QStringLiteral("数值无效，字体大小范围为 8 ～ 18")), c.refused);
    }
    EXPECT_EQ(numbers.requests.first().title, QStringLiteral("分类字体大小"));
    EXPECT_EQ(numbers.requests.first().def, 14) << "prefilled with the size in force";
    // The queue of answers is used up by now, which stands for a dialog closed without a number.
    awaitTask(sheet.chooseFontSize());
    EXPECT_EQ(desktop()->typeFontSize, 12.5) << "a dismissed dialog changes nothing";
}

TEST_F(TypeChooseSettingSheetTest, TheSwitchIsStoredAtOnceAndConfirmStoresThePageShown)
{
    ASSERT_FALSE(desktop().has_value());
    // Held in an optional so that emplace can put the second opening in place of the first.
    std::optional<QCoro::Task<>> opening;
    opening.emplace(TypeChooseSettingSheet::show(window.get()));
    auto *sheet = window.settledView<TypeChooseSettingSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->currentPage(), 0);
    auto *recent = sheet->findChild<ZyCupertinoSwitch *>(QStringLiteral("recentUseRowSwitch"));
    EXPECT_FALSE(recent->value());
    clickCentre(recent);
    EXPECT_EQ(storedExt()["pcSetting"]["recentUse"], true);
    EXPECT_TRUE(sheet->grid(2)->options().showRecent) << "the live grids follow the profile";
    // A page's index is also the layout value it stands for, so currentPage and the stored
    // typeChooseStyle can be compared directly.
    EXPECT_EQ(sheet->grid(1)->options().typeChooseStyle, 1);

    BillEditTypeWidget *grid = sheet->grid(0);
    const qint64 sampleBefore = sheet->sampleSelection();
    // QTest sends the press straight to the widget it is given, so the child under the centre is
    // looked up first, with the grid itself where there is none.
    QWidget *under = grid->childAt(grid->rect().center()) ? grid->childAt(grid->rect().center()) : grid;
    const QPoint start = under->mapFrom(grid, grid->rect().center());
    QTest::mousePress(under, Qt::LeftButton, {}, start);
    // Made by hand to carry the left button as held while no button changes, as the moves of a
    // drag do.
    QMouseEvent move(QEvent::MouseMove, QPointF(start - QPoint(80, 0)), under->mapToGlobal(QPointF(start - QPoint(80, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under, &move);
    QTest::mouseRelease(under, Qt::LeftButton, {}, start - QPoint(80, 0));
    EXPECT_EQ(sheet->currentPage(), 1) << "a drag to the left turns to the next page";
    EXPECT_EQ(sheet->sampleSelection(), sampleBefore) << "the drag picks no sample";
    sheet->setFocus();
    // The first Right goes from page 1 to 2, the second has nowhere to go.
    QTest::keyClick(sheet, Qt::Key_Right);
    QTest::keyClick(sheet, Qt::Key_Right);
    EXPECT_EQ(sheet->currentPage(), 2) << "the pages stop at the last";
    sheet->onSave();
    window.waitUntilClear();
    EXPECT_EQ(storedExt()["pcSetting"]["typeChooseStyle"], 2);

    opening.emplace(TypeChooseSettingSheet::show(window.get()));
    sheet = window.settledView<TypeChooseSettingSheet>();
    EXPECT_EQ(sheet->currentPage(), 2) << "opens on the stored layout";
    sheet->setCurrentPage(0);
    sheet->onSave();
    window.waitUntilClear();
    // contains tells a key that is absent from one stored as 0. The switch set earlier survives
    // this confirm, so saving the layout does not drop its neighbours.
    EXPECT_FALSE(storedExt()["pcSetting"].contains("typeChooseStyle")) << "the default 0 is left out";
    EXPECT_EQ(storedExt()["pcSetting"]["recentUse"], true);
}

} // namespace
