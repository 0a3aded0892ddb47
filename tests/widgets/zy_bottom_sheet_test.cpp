/*
 * Opens a bottom sheet, lets it settle and closes it from outside or from its content, checking
 * its size, its barrier and what the waiting caller receives. The task is kept while the sheet is
 * open and awaited only after the close.
 */
#include "widgets/zy_bottom_sheet.h"

#include "support/dialog_test_window.h"

#include "app/zy_context_extensions.h"
#include "support/theme_appearance.h"

#include <gtest/gtest.h>

namespace {

TEST(ZyBottomSheet, TallContentStopsAtSeventyPercentOfTheWindowAndABarrierClickDismisses)
{
    for (const bool dark : {false, true}) {
        useDarkAppearance(dark);
        DialogTestWindow window;
        QWidget *built = nullptr;
        QWidget *context = nullptr;
        QCoro::Task<std::optional<QVariant>> shown = showZyBottomSheet([&](QWidget *root) -> QWidget * {
            context = root;
            built = new FixedContent({300, 1000});
            return built;
        });
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(context, window.get());
        EXPECT_EQ(route->content(), built);
        EXPECT_EQ(route->titleBar(), nullptr);
        // Of the wanted 1000 the frame keeps 560, 70 percent of 800; the width of 300 is
        // untouched.
        EXPECT_EQ(route->frame()->size(), QSize(300, 560));
        EXPECT_EQ(route->barrierColor(), dark ? QColor(255, 255, 255, 61) : QColor(0, 0, 0, 66));
        window.clickBarrier();
        // Dismissing yields no value, unlike a close from the content.
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    }
}

TEST(ZyBottomSheet, CompletesWithTheValueItsContentClosesWith)
{
    DialogTestWindow window;
    QWidget *built = nullptr;
    QCoro::Task<std::optional<QVariant>> shown = showZyBottomSheet([&](QWidget *) -> QWidget * {
        built = new FixedContent({300, 100});
        return built;
    });
    // Waits for the sheet, so the builder has set built before it is used to close.
    window.settledTop();
    closeZyDialog(built, QStringLiteral("元"));
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QVariant>(QStringLiteral("元")));
}

} // namespace
