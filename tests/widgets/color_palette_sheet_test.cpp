/*
 * Checks the sheet that lets the user pick a chart palette: its sample data, its live preview, and
 * when a choice reaches the profile. The fixture works on the shared DataCenter profile, so it
 * keeps a copy before each test and puts it back afterwards. Toasts go to a recorder, so a test
 * can tell a saved choice from a closed sheet by the stored index and the messages together.
 */
#include "widgets/color_palette_sheet.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/toast.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "widgets/sheet/chooser_grid.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class ColorPaletteSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = DataCenter::instance().profile().get();
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        // The presenter points at a member of this fixture, so it is cleared before the fixture
        // goes away.
        setToastPresenter(nullptr);
        DataCenter::instance().profile().set(saved);
    }
    // Reads the whole profile, changes one field and writes it back, since set() takes a full
    // ProfileBean and the other settings have to keep their values.
    static void choose(int palette)
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        profile.app_setting.palette = palette;
        DataCenter::instance().profile().set(profile);
    }
    static int stored() { return DataCenter::instance().profile().get().app_setting.palette; }

    ProfileBean saved;
    RecordingToasts toasts;
};

TEST_F(ColorPaletteSheetTest, PreviewDataTakesThePaletteInOrder)
{
    const QList<PalettePreviewSlice> slices = ColorPaletteSheet::generateMockPieData(ColorPalette::gPalettes()[1]);
    ASSERT_EQ(slices.size(), 10);
    // The values add up to 126.5, not 100, and each percentage is a fraction of that sum: 30 /
    // 126.5 is about 0.237.
    const double values[] = {30, 25, 20, 15, 12, 8, 7, 5, 3, 1.5};
    double shares = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(slices[i].id, i + 1);
        EXPECT_DOUBLE_EQ(slices[i].value, values[i]);
        EXPECT_EQ(slices[i].color, ColorPalette::gPalettes()[1].colors[i]);
        shares += slices[i].percentage;
    }
    EXPECT_DOUBLE_EQ(slices[0].percentage, 30 / 126.5);
    EXPECT_NEAR(shares, 1, 1e-12);
    EXPECT_EQ(slices[3].name, QStringLiteral("数码"));
    // Fewer colours than slices: they repeat.
    ColorPalette two {QStringLiteral("x"), {QColor(Qt::red), QColor(Qt::blue)}};
    // Slice 3 of a two-colour palette takes colour 3 % 2 = 1, the blue.
    EXPECT_EQ(ColorPaletteSheet::generateMockPieData(two)[3].color, QColor(Qt::blue));

    // The gradient card shows ten shades of the accent colour; the first
    // scheme's card its seventeen colours, of which the strip shows ten.
    EXPECT_EQ(ColorPaletteSheet::cardPalette(2).colors.size(), 10);
    EXPECT_EQ(ColorPaletteSheet::cardPalette(2).colors.first(),
              ColorPalette::gradientPalette(10).colors.first());
    EXPECT_EQ(ColorPaletteSheet::cardPalette(0).colors.size(), 17);
}

TEST_F(ColorPaletteSheetTest, ChoosingPreviewsAndOnlySaveStores)
{
    choose(0);
    DialogTestWindow window(QSize(900, 800));
    QCoro::Task<> shown = ColorPaletteSheet::show(window.get(), 0);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *sheet = route->findChild<ColorPaletteSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->grid()->items().size(), 12);
    EXPECT_EQ(sheet->preview()->sliceColors(), ColorPalette::gPalettes()[0].colors.mid(0, 10));

    // A click previews at once and stores nothing.
    QTest::mouseClick(sheet->grid()->viewport(), Qt::LeftButton, {}, sheet->grid()->itemRect(3).center().toPoint());
    EXPECT_EQ(sheet->selectedIndex(), 3);
    EXPECT_EQ(sheet->preview()->sliceColors(), ColorPalette::gPalettes()[3].colors);
    EXPECT_EQ(stored(), 0);
    clickCentre(route->findChild<QWidget *>(QStringLiteral("ZyDialogCloseButton")));
    // The task is awaited before the stored index is read, so whatever show() does after the sheet
    // closes has already happened.
    awaitTask(std::move(shown));
    EXPECT_EQ(stored(), 0) << "closing keeps the old palette";
    EXPECT_TRUE(toasts.messages.isEmpty());
    window.waitUntilClear();

    // The arrows move the choice; Enter saves it.
    QCoro::Task<> again = ColorPaletteSheet::show(window.get(), 0);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    sheet = route->findChild<ColorPaletteSheet *>();
    ASSERT_NE(sheet, nullptr);
    ChooserGrid *grid = sheet->grid();
    // QTest::keyClick hands keys straight to the grid, so it is this wait that proves the sheet
    // focuses the grid by itself.
    ASSERT_TRUE(processEventsUntil([grid] { return grid->hasFocus(); }));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_EQ(sheet->selectedIndex(), 2);
    // Index 2 previews a ten-step gradient of the accent, not the table's own entry 2.
    EXPECT_EQ(sheet->preview()->sliceColors(), ColorPalette::gradientPalette(10).colors);
    QTest::keyClick(grid, Qt::Key_Return);
    awaitTask(std::move(again));
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("设置已生效")});
    window.waitUntilClear();
}

TEST_F(ColorPaletteSheetTest, StoredValueBeyondTheTableStillPreviews)
{
    // The table has twelve entries, so 13 wraps to 13 - 12 = 1, the classic scheme.
    ColorPaletteSheet sheet(13);
    EXPECT_EQ(sheet.previewPalette().name, QStringLiteral("经典"));
    EXPECT_EQ(sheet.preview()->sliceColors(), ColorPalette::gPalettes()[1].colors);
    sheet.select(5);
    EXPECT_EQ(sheet.selectedIndex(), 5);
    sheet.select(12);
    EXPECT_EQ(sheet.selectedIndex(), 5) << "no card 12";
}

} // namespace
