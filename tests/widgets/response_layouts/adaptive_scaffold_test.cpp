/*
 * Checks which shell AdaptiveScaffold picks, how its shells clip, colour and size themselves, and
 * what the back button does in each setting. The tests build their options mostly through titled()
 * and go through showAt() where geometry, masks or clicks matter. The last two put
 * FakeResponsiveDialogs in place first, then push a page, click or resize, and let events settle
 * before they look at the answer. Light or dark appearance outlives a single scaffold, so tests
 * that compare colours set it before building one.
 */
#include "app/app_theme.h"
#include "support/fake_responsive_dialogs.h"
#include "support/sized_widget.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/hard_edge_clip.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/zy_icon_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// An unset isDialog is passed on as it is, because the scaffold must tell "no flag" from false.
// Each call makes a new parentless label, so build fresh options for each scaffold: a widget can
// sit under only one parent.
AdaptiveScaffoldOptions titled(std::optional<bool> isDialog)
{
    AdaptiveScaffoldOptions options;
    options.isDialog = isDialog;
    options.title = new QLabel(QStringLiteral("标签"));
    return options;
}

// The attribute has to be set before show(), or a real window would appear. Processing events
// afterwards lets posted layout requests run, so geometry and masks can be read on return.
void showAt(QWidget &widget, QSize size)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(size);
    widget.show();
    QCoreApplication::processEvents();
}

TEST(AdaptiveScaffold, PicksItsShellFromWhereThePageShows)
{
    using Shell = AdaptiveScaffold::Shell;
    struct Case
    {
        const char *what;
        std::optional<bool> isDialog;
        bool shrinkWrap;
        bool usesOuterTitleBar;
        Shell expected;
    };
    // The rows pin an order of precedence: the outer title bar wins first, then isDialog == false
    // gives the column, and only then does shrinkWrap choose between the two dialog shells. With
    // true, true, true the first two flags alone would give shrinkWrapDialog, yet the result is
    // dialogHeader.
    const Case cases[] = {
        {"no flag counts as a dialog", std::nullopt, false, false, Shell::dialog},
        {"dialog", true, false, false, Shell::dialog},
        {"dialog as tall as its content", true, true, false, Shell::shrinkWrapDialog},
        {"no flag, shrink-wrapped", std::nullopt, true, false, Shell::shrinkWrapDialog},
        {"window column", false, false, false, Shell::windowColumn},
        {"shrink-wrap means nothing in a column", false, true, false, Shell::windowColumn},
        {"the outer title bar beats everything", true, true, true, Shell::dialogHeader},
        {"even in a column", false, false, true, Shell::dialogHeader},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AdaptiveScaffoldOptions options = titled(c.isDialog);
        options.shrinkWrap = c.shrinkWrap;
        options.usesOuterTitleBar = c.usesOuterTitleBar;
        AdaptiveScaffold scaffold(new QLabel(QStringLiteral("body")), options);
        // The scaffold is never shown here, so the shell must be known without a show or layout
        // pass.
        EXPECT_EQ(scaffold.shell(), c.expected);
        // The outer title bar leaves no title, actions or back button.
        EXPECT_EQ(scaffold.appBar() != nullptr, c.expected != Shell::dialogHeader);
    }
}

TEST(AdaptiveScaffold, DialogCardIsRoundedOnAllCornersOnItsSurface)
{
    useDarkAppearance(false);
    AdaptiveScaffold scaffold(new QLabel(QStringLiteral("body")), titled(std::nullopt));
    showAt(scaffold, QSize(300, 200));
    auto *clip = qobject_cast<HardEdgeClip *>(scaffold.shellWidget());
    ASSERT_NE(clip, nullptr);
    // At 300 by 200 the last pixel is (299, 199), so these are the four outermost pixels.
    for (const QPoint corner : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199)})
        EXPECT_FALSE(clip->mask().contains(corner)) << corner.x() << "," << corner.y();
    // The middle of the bottom edge must stay in the mask; this rules out a mask that merely stops
    // short of the edge.
    EXPECT_TRUE(clip->mask().contains(QPoint(150, 199)));
    EXPECT_EQ(clip->surfaceColorNow(), AppTheme::instance().installed().pageBackground);
    EXPECT_EQ(scaffold.appBar()->height(), AdaptiveScaffold::kAppBarHeight);

    // The surface colour follows the theme, fading over 200 ms.
    useDarkAppearance(true);
    // Read right after the switch: a colour that jumped straight to black would fail here, while
    // the next check waits for the fade to end.
    EXPECT_NE(clip->surfaceColorNow(), QColor(Qt::black));
    EXPECT_TRUE(processEventsUntil([clip] { return clip->surfaceColorNow() == QColor(Qt::black); }));

    AdaptiveScaffoldOptions coloured = titled(true);
    coloured.surfaceColor = QColor(10, 20, 30);
    AdaptiveScaffold own(new QLabel(QStringLiteral("body")), coloured);
    // The dark appearance is still on, so this also shows that an explicit colour wins over the
    // theme's black.
    EXPECT_EQ(own.materialSurfaceColor(), QColor(10, 20, 30));
}

TEST(AdaptiveScaffold, WindowColumnClipsOnlyATitledPageInTheDarkTheme)
{
    struct Case
    {
        const char *what;
        bool dark;
        bool withTitle;
        bool clipped;
    };
    const Case cases[] = {
        {"dark with a title bar", true, true, true},
        {"dark without a title bar", true, false, false},
        {"light with a title bar", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        useDarkAppearance(c.dark);
        AdaptiveScaffoldOptions options = c.withTitle ? titled(false) : AdaptiveScaffoldOptions {};
        // titled(false) has already set this, but the untitled row starts from default options and
        // would otherwise not ask for a column.
        options.isDialog = false;
        AdaptiveScaffold scaffold(new QLabel(QStringLiteral("body")), options);
        showAt(scaffold, QSize(300, 200));
        EXPECT_EQ(scaffold.appBar() != nullptr, c.withTitle);
        // The cast gives null both for no shell widget and for one of another type, so either
        // counts as unclipped.
        auto *clip = qobject_cast<HardEdgeClip *>(scaffold.shellWidget());
        EXPECT_EQ(clip != nullptr, c.clipped);
        if (clip) {
            // Top corner cut, bottom corner kept: unlike the dialog card, the column is not
            // rounded at the bottom.
            EXPECT_FALSE(clip->mask().contains(QPoint(0, 0)));
            EXPECT_TRUE(clip->mask().contains(QPoint(0, 199)));
        }
        EXPECT_EQ(scaffold.windowBackgroundColor(),
                  c.dark ? QColor(Qt::black) : AppTheme::instance().installed().pageBackground);
        // The window background shows under the body.
        const QImage shown = scaffold.grab().toImage();
        // The point lies near the bottom, away from the title bar and from the label's text, so
        // only background can be there.
        EXPECT_EQ(QColor(shown.pixel(150, 190)), scaffold.windowBackgroundColor());
    }
}

TEST(AdaptiveScaffold, ShrinkWrappedDialogIsAsTallAsItsContentWithinTheRoom)
{
    AdaptiveScaffoldOptions options = titled(true);
    options.shrinkWrap = true;
    auto *body = new SizedWidget(QSize(200, 120));
    AdaptiveScaffold scaffold(body, options);
    EXPECT_EQ(scaffold.sizeHint().height(), 56 + 120);

    showAt(scaffold, QSize(300, 400));
    // There is room for 344 pixels under the title bar, but the body keeps its own 120; only its
    // width stretches, from 200 to 300.
    EXPECT_EQ(body->geometry(), QRect(0, 56, 300, 120));
    // Taller than the room: the body gets what the title bar leaves.
    scaffold.resize(300, 100);
    QCoreApplication::processEvents();
    // 100 - 56 leaves 44, less than the 120 the body asks for.
    EXPECT_EQ(body->geometry(), QRect(0, 56, 300, 44));
    scaffold.resize(300, 40);
    QCoreApplication::processEvents();
    // 40 is less than the title bar alone, so the body's height stops at 0 instead of going to
    // -16.
    EXPECT_EQ(body->height(), 0);
}

TEST(AdaptiveScaffold, BackButtonClosesThePageTheWayItWasOpened)
{
    FakeResponsiveDialogs dialogs;

    // In a fallback dialog without onBack: the dialog closes.
    QWidget window;
    // The window holds no layout scope, so the push falls back to a dialog and the builder is told
    // so through isDialog.
    std::shared_ptr<PageAnswer> answer = watchAnswer(ResponsiveLayoutPush::pushOrShowResult(
        &window,
        [](int, bool isDialog, std::function<void()>) {
            AdaptiveScaffoldOptions options = titled(isDialog);
            return new AdaptiveScaffold(new QLabel(QStringLiteral("body")), options);
        },
        false, std::nullopt, std::nullopt));
    ASSERT_EQ(dialogs.openCount(), 1);
    auto *inDialog = qobject_cast<AdaptiveScaffold *>(dialogs.last()->content.data());
    ASSERT_NE(inDialog, nullptr);
    ASSERT_NE(inDialog->backButton(), nullptr);
    QTest::mouseClick(inDialog->backButton(), Qt::LeftButton, {}, inDialog->backButton()->rect().center());
    // The click may destroy the page, so inDialog is not touched again after this.
    settleEvents();
    EXPECT_TRUE(answer->arrived);
    EXPECT_EQ(dialogs.openCount(), 0);

    // In a dialog where nothing can be closed, onBack runs instead.
    int backs = 0;
    AdaptiveScaffoldOptions lone = titled(true);
    lone.onBack = [&backs] { ++backs; };
    AdaptiveScaffold alone(new QLabel(QStringLiteral("body")), lone);
    showAt(alone, QSize(300, 200));
    QTest::mouseClick(alone.backButton(), Qt::LeftButton, {}, alone.backButton()->rect().center());
    // The counter is shared with the column case below, so 1 and then 2 show that each click runs
    // onBack exactly once.
    EXPECT_EQ(backs, 1);

    // In a window column onBack is the action itself.
    AdaptiveScaffoldOptions column = titled(false);
    column.onBack = [&backs] { ++backs; };
    AdaptiveScaffold inColumn(new QLabel(QStringLiteral("body")), column);
    showAt(inColumn, QSize(300, 200));
    QTest::mouseClick(inColumn.backButton(), Qt::LeftButton, {}, inColumn.backButton()->rect().center());
    EXPECT_EQ(backs, 2);

    // Without showBack there is none; a leading view takes its place.
    AdaptiveScaffoldOptions noBack = titled(false);
    noBack.showBack = false;
    AdaptiveScaffold bare(new QLabel(QStringLiteral("body")), noBack);
    EXPECT_EQ(bare.backButton(), nullptr);
    EXPECT_FALSE(bare.resolvedBackAction());
}

TEST(AdaptiveScaffold, ColumnPageWithoutOnBackLeavesTheScopeAndFollowsItsMoves)
{
    FakeResponsiveDialogs dialogs;
    ResponsiveLayoutScopeOptions scopeOptions;
    scopeOptions.roots.append([](QWidget *context) { return new QLabel(QStringLiteral("root"), context); });
    ResponsiveLayoutScope scope(scopeOptions);
    showAt(scope, QSize(1200, 500));
    // The QPointer turns null when the page is deleted, which the last check relies on. body is a
    // plain pointer and is only compared, never dereferenced, after the push.
    QPointer<AdaptiveScaffold> page;
    QWidget *body = nullptr;
    // The context is a page inside the scope, so with the same trailing arguments as in the dialog
    // test the page lands in a column.
    std::shared_ptr<PageAnswer> answer = watchAnswer(ResponsiveLayoutPush::pushOrShowResult(
        scope.rootPage(0),
        [&page, &body](int, bool isDialog, std::function<void()>) {
            body = new QLabel(QStringLiteral("body"));
            page = new AdaptiveScaffold(body, titled(isDialog));
            return page.data();
        },
        false, std::nullopt, std::nullopt));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->shell(), AdaptiveScaffold::Shell::windowColumn);

    // Narrowed: the page moves into the dialog and becomes a card there.
    scope.resize(500, 500);
    settleEvents();
    ASSERT_EQ(dialogs.openCount(), 1);
    EXPECT_EQ(page->shell(), AdaptiveScaffold::Shell::dialog);
    // The same body pointer shows that the page was moved with its content, not built again.
    EXPECT_EQ(page->body(), body);
    scope.resize(1200, 500);
    settleEvents();
    EXPECT_EQ(page->shell(), AdaptiveScaffold::Shell::windowColumn);
    EXPECT_EQ(page->body(), body);

    QTest::mouseClick(page->backButton(), Qt::LeftButton, {}, page->backButton()->rect().center());
    // The answer, the entry count and the page's deletion are all read only after events have
    // settled.
    settleEvents();
    EXPECT_TRUE(answer->arrived);
    EXPECT_EQ(scope.state().entryCount(), 0);
    EXPECT_TRUE(page.isNull());
}

} // namespace
