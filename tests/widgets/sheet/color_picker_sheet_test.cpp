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

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace {

TEST(ColorPickerView, RecentColoursPutTheNewFirstCutAtTwentyThenDropRepeats)
{
    QList<quint32> twenty;
    for (quint32 i = 0; i < 20; ++i)
        twenty.append(0xFF000000u + i);
    const struct
    {
        const char *name;
        QList<quint32> recent;
        quint32 color;
        QList<quint32> expected;
    } cases[] = {
        {"first colour", {}, 0xFF112233, {0xFF112233}},
        {"a known colour moves to the front",
         {0xFF000001, 0xFF112233, 0xFF000002},
         0xFF112233,
         {0xFF112233, 0xFF000001, 0xFF000002}},
        {"repeats go", {0xFF000001, 0xFF000001}, 0xFF000002, {0xFF000002, 0xFF000001}},
        {"a 21st colour drops the oldest", twenty, 0xFFFFFFFF, QList<quint32> {0xFFFFFFFF} + twenty.mid(0, 19)},
        {"one of the first 19 of a full list leaves 19", twenty, 0xFF000005,
         QList<quint32> {0xFF000005} + twenty.mid(0, 5) + twenty.mid(6, 13)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorPickerView::withRecent(c.recent, c.color), c.expected);
    }
    EXPECT_EQ(ColorPickerView::withRecent(twenty, 0xFF000005).size(), 19);
}

TEST(ColorPickerView, AnyHexTextReadsAsAColour)
{
    const struct
    {
        QString text;
        quint32 expected;
    } cases[] = {
        {QStringLiteral("F0A"), 0xFFFF00AA},        {QStringLiteral("7F7F7FA"), 0xF7F7F7FA},
        {QStringLiteral("FF8800"), 0xFFFF8800},     {QStringLiteral("#ff8800"), 0xFFFF8800},
        {QStringLiteral("0x80FF8800"), 0x80FF8800}, {QStringLiteral("# 12 34 56"), 0xFF123456},
        {QStringLiteral("12"), 0xFF000012},         {QString(), 0xFF000000},
        {QStringLiteral("#0x"), 0xFF000000},        {QString(201, u'A'), 0xFF000000},
        {QStringLiteral("GG8800"), 0xFF000000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.left(20).toStdString());
        EXPECT_EQ(ColorExt::argb(ColorPickerView::parseHex(c.text)), c.expected);
    }
    EXPECT_EQ(ColorPickerView::hexOf(QColor::fromRgba(0x80FF00AA)), QStringLiteral("FF00AA"));
    EXPECT_EQ(ColorPickerView::prefixOf(0x80, true), QStringLiteral("0x80"));
    EXPECT_EQ(ColorPickerView::prefixOf(0x80, false), QStringLiteral("0xFF"));
    EXPECT_EQ(ColorPickerView::copiedTextOf(QColor::fromRgba(0x0AFF00AA)), QStringLiteral("0x0AFF00AA"));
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
    EXPECT_EQ(view->hexField()->text(), QStringLiteral("112233"));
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
    QCoro::Task<std::optional<QColor>> resetting = ColorPickerSheet::show(
        window.get(), std::nullopt, [&resets] { ++resets; }, true);
    route = window.settledTop();
    ASSERT_NE(route, nullptr);
    view = route->findChild<ColorPickerView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->alphaSlider(), nullptr);
    ASSERT_NE(view->recentGrid(), nullptr) << "the confirmed colour is offered again";
    EXPECT_EQ(ColorExt::argb(view->color()) & 0x00FFFFFFu,
              ColorExt::argb(ZyContextExtensions::tintColor(nullptr)) & 0x00FFFFFFu)
        << "no colour given: the accent colour";
    const QString shownHex = view->hexField()->text();
    view->alphaSlider()->setValue(128);
    EXPECT_EQ(view->color().alpha(), 128);
    EXPECT_EQ(view->hexField()->text(), shownHex) << "opacity leaves the digits alone";
    view->reset();
    EXPECT_EQ(awaitTask(std::move(resetting)), std::nullopt);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已重置")});
    window.waitUntilClear();
}

// The shade grid picks the final colour; copying gives the base; with a
// confirm callback nothing closes by itself.
TEST_F(ColorPickerSheetTest, AShadeIsTheResultWhileCopyGivesTheBase)
{
    QList<QColor> confirmed;
    ColorPickerOptions options;
    options.initialColor = QColor::fromRgba(0xFF2196F3);
    options.onConfirm = [&confirmed](const QColor &color) { confirmed.append(color); };
    ColorPickerView view(options);
    EXPECT_EQ(view.prefixLabel()->text(), QStringLiteral("0xFF"));
    ASSERT_EQ(view.shades().size(), 10) << "blue's primary swatch";
    EXPECT_EQ(ColorExt::argb(view.shades().first()), 0xFFE3F2FDu);
    view.onColorChanged(std::nullopt, view.shades().last());
    EXPECT_EQ(ColorExt::argb(view.color()), 0xFF0D47A1u);
    EXPECT_EQ(ColorExt::argb(view.baseColor()), 0xFF2196F3u);
    EXPECT_EQ(view.hexField()->text(), QStringLiteral("0D47A1"));
    view.copyHex();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0xFF2196F3"));
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已复制到剪贴板")});

    // Pasting replaces the base: three digits double up.
    QGuiApplication::clipboard()->setText(QStringLiteral("f0a"));
    view.hexField()->selectAll();
    QTest::keyClick(view.hexField(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ColorExt::argb(view.baseColor()), 0xFFFF00AAu);
    EXPECT_EQ(view.hexField()->text(), QStringLiteral("FF00AA"));

    view.confirm();
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(ColorExt::argb(confirmed.first()), 0xFFFF00AAu);
    processEventsUntil([] { return !ColorPickerView::recentColors().isEmpty(); });
    ASSERT_FALSE(ColorPickerView::recentColors().isEmpty());
    EXPECT_EQ(ColorExt::argb(ColorPickerView::recentColors().first()), 0xFFFF00AAu);
}

} // namespace
