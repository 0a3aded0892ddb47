/*
 * Opens a page outside any scope, first without a title and then with one, and checks the dialog
 * route that carries it. Each round takes a different way out, and the awaited task must end with
 * the matching result or with none.
 */
#include "widgets/response_layouts/responsive_dialog_opener.h"

#include "support/dialog_test_window.h"

#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zy_pop_route.h"

#include <gtest/gtest.h>

namespace {

// The responsive pages opened outside a scope through the installed opener
// are the modal dialogs themselves.
TEST(ResponsiveDialog, PagesOutsideAScopeOpenAsModalDialogsAndLeaveThemWithTheirResult)
{
    installResponsiveDialogOpener();
    DialogTestWindow window;
    for (const bool titled : {false, true}) {
        SCOPED_TRACE(titled);
        QWidget *page = nullptr;
        std::function<void()> closePage;
        const std::optional<QString> title = titled ? std::optional<QString>(QStringLiteral("编辑")) : std::nullopt;
        QCoro::Task<std::optional<QVariant>> shown = ResponsiveLayoutPush::pushOrShowResult(
            window.get(),
            [&](int, bool isDialog, std::function<void()> close) -> QWidget * {
                EXPECT_TRUE(isDialog);
                closePage = std::move(close);
                page = new FixedContent({300, 200});
                return page;
            },
            false, std::nullopt, title);
        // The builder must have run by the time the top route has settled, since the checks below
        // read the page it stored.
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->titleBar() != nullptr, titled);
        EXPECT_TRUE(isInZyDialog(page));
        if (titled) {
            zyPopRoute(page, {}, 5);
            EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QVariant>(5));
        } else {
            // The height limit works out as 0.7 × 800 = 560.
            EXPECT_EQ(zyDialogLimits(page), (SizeLimits {0, 400, 0, 0.7 * 800}));
            closePage();
            EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
        }
    }
    // The opener is set through a free function and not tied to this window, so an empty one
    // replaces it at the end.
    setResponsiveDialogOpener({});
}

} // namespace
