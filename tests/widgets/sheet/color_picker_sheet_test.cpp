#include "widgets/sheet/color_picker_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/toast.h"
#include "core/managers/kv_manager.h"
#include "support/dialog_test_window.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "widgets/sheet/chooser_grid.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace {

TEST(ColorPickerView, RecentColoursKeepTheNewestTwentyOnce)
{
    QList<quint32> many;
    for (quint32 i = 0; i < 25; ++i)
        many.append(0xFF000000u + i);
    const struct
    {
        QList<quint32> recent;
        quint32 color;
        QList<quint32> expected;
    } cases[] = {
        {{}, 0xFF112233, {0xFF112233}},
        {{0xFF000001, 0xFF112233, 0xFF000002}, 0xFF112233, {0xFF112233, 0xFF000001, 0xFF000002}},
        {{0xFF000001, 0xFF000001}, 0xFF000002, {0xFF000002, 0xFF000001}},
        {many, 0xFFFFFFFF, QList<quint32> {0xFFFFFFFF} + many.mid(0, 19)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorPickerView::withRecent(c.recent, c.color), c.expected);
}

TEST(ColorPickerView, HexTextNamesAColourOrNothing)
{
    const struct
    {
        QString text;
        bool alpha;
        std::optional<quint32> expected;
    } cases[] = {
        {QStringLiteral("#FF8800"), false, 0xFFFF8800},
        {QStringLiteral("ff8800"), false, 0xFFFF8800},
        {QStringLiteral("#80FF8800"), true, 0x80FF8800},
        {QStringLiteral("#80FF8800"), false, 0xFFFF8800},
        {QStringLiteral("#FF88"), false, std::nullopt},
        {QStringLiteral("#GG8800"), false, std::nullopt},
        {QString(), false, std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<QColor> parsed = ColorPickerView::parseHex(c.text, c.alpha);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << qPrintable(c.text);
        if (parsed) {
            EXPECT_EQ(ColorExt::argb(*parsed), *c.expected) << qPrintable(c.text);
        }
    }
    EXPECT_EQ(ColorPickerView::hexOf(QColor::fromRgba(0x80FF8800), true), QStringLiteral("#80FF8800"));
    EXPECT_EQ(ColorPickerView::hexOf(QColor::fromRgba(0x80FF8800), false), QStringLiteral("#FF8800"));
}

class ColorPickerSheetTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }
    RecordingToasts toasts;
};

TEST_F(ColorPickerSheetTest, ConfirmRemembersTheColourAndResetRunsTheAction)
{
    DialogTestWindow window;
    QCoro::Task<std::optional<QColor>> picked
        = ColorPickerSheet::show(window.get(), QColor::fromRgba(0xFF112233), {}, false, true);
    ZyDialogRoute *route = window.settledTop();
    ASSERT_NE(route, nullptr);
    auto *view = route->findChild<ColorPickerView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->alphaSlider(), nullptr);
    EXPECT_EQ(view->hexField()->text(), QStringLiteral("#112233"));
    QTest::keyClick(view->presetGrid(), Qt::Key_Right);
    QTest::keyClick(view->presetGrid(), Qt::Key_Space);
    EXPECT_EQ(ColorExt::argb(view->color()), 0xFFF44336u);
    view->confirm();
    const std::optional<QColor> result = awaitTask(std::move(picked));
    ASSERT_TRUE(result);
    EXPECT_EQ(ColorExt::argb(*result), 0xFFF44336u);
    processEventsUntil([] { return !ColorPickerView::recentColors().isEmpty(); });
    ASSERT_EQ(ColorPickerView::recentColors().size(), 1);
    EXPECT_EQ(ColorExt::argb(ColorPickerView::recentColors().first()), 0xFFF44336u);
    window.waitUntilClear();

    // The panel form, with opacity; reset closes with nothing.
    int resets = 0;
    QCoro::Task<std::optional<QColor>> resetting
        = ColorPickerSheet::show(window.get(), std::nullopt, [&resets] { ++resets; }, true);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    view = route->findChild<ColorPickerView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->alphaSlider(), nullptr);
    ASSERT_NE(view->recentGrid(), nullptr) << "the confirmed colour is offered again";
    EXPECT_EQ(ColorExt::argb(view->color()) & 0x00FFFFFFu,
              ColorExt::argb(ZyContextExtensions::tintColor(nullptr)) & 0x00FFFFFFu)
        << "no colour given: the accent colour";
    view->alphaSlider()->setValue(128);
    EXPECT_EQ(view->hexField()->text().left(3), QStringLiteral("#80"));
    view->reset();
    EXPECT_EQ(awaitTask(std::move(resetting)), std::nullopt);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已重置")});
    window.waitUntilClear();
}

} // namespace
