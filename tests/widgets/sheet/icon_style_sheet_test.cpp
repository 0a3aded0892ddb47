// The icon style sheet: card widths, the samples, and the save that waits
// for the profile synchronisation.
#include "widgets/sheet/icon_style_sheet.h"

#include "app/data_center.h"
#include "common/toast.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/dialog_test_window.h"
#include "support/profile_server.h"
#include "support/recording_toasts.h"
#include "support/settings_database_test.h"
#include "support/test_environment.h"
#include "widgets/bill_type_icon.h"
#include "widgets/zy_ink_well.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

TEST(IconStyleSheetLayout, CardsFillTheWidthInWholeCardsOfAtLeast150)
{
    // A width takes as many cards of 150 as fit, and the cards then share it, rounded down: 449
    // holds two of 224, 450 holds three of 150. Below 300 one card takes the full width, even at
    // 120, which is under the minimum.
    const struct
    {
        int width;
        int card;
    } cases[] = {{400, 200}, {449, 224}, {450, 150}, {300, 150}, {299, 299}, {120, 120}};
    for (const auto &c : cases)
        EXPECT_EQ(IconStyleSheet::cardWidth(c.width), c.card) << c.width;
}

// Keeps the window and the task of the open sheet for a whole test. `opening` is declared after
// `window`, so the task is destroyed while the window still exists.
class IconStyleSheetTest : public SettingsDatabaseTest
{
protected:

    // The sheet open over the window, once it settled.
    IconStyleSheet *openSheet()
    {
        // Emplacing drops the task of an earlier sheet, so a test may open a second one after it
        // has waited for the first to go.
        opening.emplace(IconStyleSheet::show(window.get()));
        return window.settledView<IconStyleSheet>();
    }

    static QList<BillTypeIconOptions> iconsOfCard(IconStyleSheet *sheet, const QString &card)
    {
        QList<BillTypeIconOptions> icons;
        if (auto *well = sheet->findChild<ZyInkWell *>(card)) {
            for (const BillTypeIcon *icon : well->findChildren<BillTypeIcon *>())
                icons.append(icon->options());
        }
        // A card name that finds no well gives an empty list; the size assertion on the 3D card
        // turns that into a failure there.
        return icons;
    }

    DialogTestWindow window;
    std::optional<QCoro::Task<>> opening;
};

TEST_F(IconStyleSheetTest, OpensOnTheProfileWithEightSamplesAndNoHighlightForTheBareFrame)
{
    IconStyleSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->decoration(), 0);
    EXPECT_EQ(sheet->style(), IconStyle::lineal);
    EXPECT_EQ(sheet->samples().size(), IconStyleSheet::kSampleCount);
    for (const BillTypeIcon *icon : sheet->findChild<ZyInkWell *>(QStringLiteral("decoration_0"))->findChildren<BillTypeIcon *>())
        EXPECT_FALSE(icon->options().selected) << "the bare frame is never drawn highlighted";
    const QList<BillTypeIconOptions> threeD = iconsOfCard(sheet, QStringLiteral("style_3d"));
    ASSERT_EQ(threeD.size(), 8);
    for (const BillTypeIconOptions &icon : threeD)
        EXPECT_TRUE(icon.insets.isNull()) << "3D samples have no inset";
    for (const BillTypeIconOptions &icon : iconsOfCard(sheet, QStringLiteral("style_flat")))
        EXPECT_EQ(icon.insets, QMarginsF(4, 4, 4, 4));
    // The sheet is closed within the test, so that no dialog is left open when the fixture is torn
    // down.
    window.pressEscape();
    window.waitUntilClear();
}

TEST_F(IconStyleSheetTest, SavingStoresTheChoiceAndClosesOnlyWhenTheServerTookIt)
{
    ProfileServer server;
    IconStyleSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->chooseDecoration(1);
    sheet->chooseStyle(IconStyle::threeD);
    for (const BillTypeIconOptions &icon : iconsOfCard(sheet, QStringLiteral("style_outline")))
        EXPECT_EQ(icon.decoration, 1) << "the samples follow the chosen frame";

    // A refused synchronisation makes `onSave` answer false and show two messages: the server's
    // own and the one about the failed setting.
    server.answer(false);
    EXPECT_FALSE(awaitTask(sheet->onSave()));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("服务器忙")));
    EXPECT_TRUE(toasts.messages.contains(QStringLiteral("设置失败，请重新再试")));
    EXPECT_EQ(window.settledView<IconStyleSheet>(), sheet) << "the sheet stays open";
    // The stored profile is read directly rather than through the sheet, which would show the
    // choice even if it had not been stored.
    const auto stored = KeyValueStore::instance().read(QStringLiteral("kStorageProfile"));
    EXPECT_EQ(stored["icon_style"], "3d") << "the choice stays applied locally";
    EXPECT_EQ(stored["icon_decoration"], 1);

    // The same open sheet is saved again without choosing anew, so a retry has to send the choice
    // it still holds.
    server.answer(true);
    EXPECT_TRUE(awaitTask(sheet->onSave()));
    window.waitUntilClear();
    EXPECT_EQ(server.requests().last()["icon_style"], "3d");
}

TEST_F(IconStyleSheetTest, ClosingWithoutSavingLeavesTheProfileAndSignedOutSavesClose)
{
    // A choice lives in the sheet until `onSave`; Escape drops it and the profile keeps the lineal
    // style.
    IconStyleSheet *sheet = openSheet();
    sheet->chooseStyle(IconStyle::filled);
    window.pressEscape();
    window.waitUntilClear();
    EXPECT_EQ(DataCenter::instance().iconStyle(), IconStyle::lineal);

    // This test starts no `ProfileServer`, so the save has to finish without waiting for an
    // answer.
    sheet = openSheet();
    sheet->chooseStyle(IconStyle::filled);
    EXPECT_TRUE(awaitTask(sheet->onSave())) << "signed out: nothing to send, the save succeeds";
    window.waitUntilClear();
    EXPECT_EQ(DataCenter::instance().iconStyle(), IconStyle::filled);
}

} // namespace
