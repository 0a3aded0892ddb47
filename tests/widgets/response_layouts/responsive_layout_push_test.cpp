/*
 * Opens pages through pushOrShow from inside and outside a scope and checks where they land, which
 * level they are told and what their callers receive. The recording builder fills a BuiltPage when
 * the page is made, while a PageAnswer is filled when the push ends, so a test can tell an open
 * page from an answered one. Inside a scope the stack changes during the call, but answers come
 * through the event loop and need settleEvents first. The fake dialogs are created before any page
 * is opened. The later tests cover the navigator's lookups, its dark theme clip and zyPopRoute on
 * the same set-up.
 */
#include "common/errors.h"
#include "support/fake_responsive_dialogs.h"
#include "support/theme_appearance.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/zy_pop_route.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

namespace {

// What a page opened through pushOrShow was built with.
struct BuiltPage
{
    // Stays at -1 until the builder runs. A page in a scope with one root gets 1 or more, and a
    // page in a dialog outside any scope gets 0, so -1 proves that no page was built.
    int level = -1;
    bool isDialog = false;
    std::function<void()> close;
    // Turns null when the page is destroyed, so the record can outlive the page it describes.
    QPointer<QWidget> page;
};

// Returns a builder that writes what it is given into the shared record. The lambda holds its own
// reference, so the record stays valid however long the push keeps the builder. The page is made
// without a parent, and the record merely watches it.
ResponsivePushPageBuilder recordingBuilder(std::shared_ptr<BuiltPage> built)
{
    return [built](int level, bool isDialog, std::function<void()> close) {
        built->level = level;
        built->isDialog = isDialog;
        built->close = std::move(close);
        built->page = new QLabel(QStringLiteral("page %1").arg(level));
        return built->page.data();
    };
}

// A scope with one root, as wide as `width`.
std::unique_ptr<ResponsiveLayoutScope> scopeOfWidth(int width, int maxColumns = 3)
{
    ResponsiveLayoutScopeOptions options;
    options.maxColumns = maxColumns;
    options.roots.append([](QWidget *context) { return new QLabel(QStringLiteral("root"), context); });
    auto scope = std::make_unique<ResponsiveLayoutScope>(std::move(options));
    // Lets show() run the usual layout and visibility handling without putting a window on the
    // screen.
    scope->setAttribute(Qt::WA_DontShowOnScreen);
    // The width decides how many columns fit, so it is set before the scope is first shown.
    scope->resize(width, 500);
    scope->show();
    return scope;
}

// Starts a push from the given widget and returns at once with an answer that fills in later. The
// record is already filled on return, which lets callers open the next page from the one just
// built.
std::shared_ptr<PageAnswer> open(QWidget *from, std::shared_ptr<BuiltPage> built,
                                 ResponsivePushOptions<QVariant> options = {})
{
    return watchAnswer(ResponsiveLayoutPush::pushOrShow<QVariant>(from, recordingBuilder(built), std::move(options)));
}

// A scope with a root and two pages opened one from the other.
class ResponsiveTwoPagesOpen : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, and this order matters: the fake
    // dialogs come before the scope, and the first page must be built before the second is opened
    // from it. Destruction runs the other way, so the scope goes before the dialogs.
    FakeResponsiveDialogs dialogs;
    std::unique_ptr<ResponsiveLayoutScope> scope = scopeOfWidth(4000);
    // Refers into the scope, so it is usable only as long as the scope lives.
    ResponsiveLayoutScopeState &state = scope->state();
    std::shared_ptr<BuiltPage> first = std::make_shared<BuiltPage>();
    std::shared_ptr<BuiltPage> second = std::make_shared<BuiltPage>();
    // Opened from the root this page gets level 1; the next one, opened from it, gets level 2.
    std::shared_ptr<PageAnswer> firstAnswer = open(scope->rootPage(0), first);
    std::shared_ptr<PageAnswer> secondAnswer = open(first->page, second);
};

TEST(ResponsiveLayoutPush, OpensFromAPageClosingEveryPageToItsRight)
{
    FakeResponsiveDialogs dialogs;
    // Up to six columns in 4000 pixels leave room for the root and four pages, which the final
    // check for no dialogs depends on.
    auto scope = scopeOfWidth(4000, 6);
    ResponsiveLayoutScopeState &state = scope->state();
    QWidget *root = scope->rootPage(0);

    QList<std::shared_ptr<PageAnswer>> answers;
    QList<std::shared_ptr<BuiltPage>> pages;
    for (int count = 0; count < 3; ++count) {
        pages.append(std::make_shared<BuiltPage>());
        // Each page is opened from the one before it, so nothing stands to the right and the stack
        // grows by one: levels 1, 2 and 3.
        QWidget *from = count == 0 ? root : pages[count - 1]->page.data();
        answers.append(open(from, pages.last()));
    }
    ASSERT_EQ(state.entryCount(), 3);
    EXPECT_EQ(pages[2]->level, 3);
    EXPECT_FALSE(pages[2]->isDialog);

    // From the root: the whole stack leaves and the page gets the first level.
    auto fresh = std::make_shared<BuiltPage>();
    auto freshAnswer = open(root, fresh);
    settleEvents();
    EXPECT_EQ(state.entryCount(), 1);
    EXPECT_EQ(fresh->level, 1);
    for (const auto &answer : answers)
        EXPECT_TRUE(answer->arrived && !answer->value);

    // From level 2 of a stack of four: the two above it leave, the new page
    // is level 3.
    pages = {fresh};
    for (int count = 1; count < 4; ++count) {
        pages.append(std::make_shared<BuiltPage>());
        open(pages[count - 1]->page, pages.last());
    }
    ASSERT_EQ(state.entryCount(), 4);
    auto fromTwo = std::make_shared<BuiltPage>();
    // Opening from level 2 keeps two of the four entries and adds one, which makes three. The
    // count is right without settling events because the stack is changed within the call.
    open(pages[1]->page, fromTwo);
    EXPECT_EQ(state.entryCount(), 3);
    EXPECT_EQ(fromTwo->level, 3);
    // Entries are counted from zero and levels from the root, so with one root entry 1 is the page
    // at level 2.
    EXPECT_EQ(state.pageAt(1), pages[1]->page);
    EXPECT_EQ(dialogs.dialogs.size(), 0);
}

TEST_F(ResponsiveTwoPagesOpen, ClosingAPageRemovesItAndThoseToItsRightOnce)
{

    // The first page stands at level 1, so closing it also takes the second page, and both callers
    // are answered.
    first->close();
    settleEvents();
    EXPECT_EQ(state.entryCount(), 0);
    EXPECT_TRUE(firstAnswer->arrived && secondAnswer->arrived);

    // A page at the same level since then is not the one that left.
    auto newcomer = std::make_shared<BuiltPage>();
    auto newcomerAnswer = open(scope->rootPage(0), newcomer);
    // Both pages were given level 1, so a close action that went by level alone would remove the
    // newcomer here.
    EXPECT_EQ(newcomer->level, first->level);
    first->close();
    settleEvents();
    EXPECT_EQ(state.entryCount(), 1);
    EXPECT_FALSE(newcomerAnswer->arrived);

    // In the scope's dialog the page learns it, and closing it closes it there.
    scope->resize(500, 500);
    settleEvents();
    auto inDialog = std::make_shared<BuiltPage>();
    // At 500 pixels the pages stand in the scope's dialog, yet the level still counts from the
    // root: opened from level 1, this page gets 2.
    auto inDialogAnswer = open(newcomer->page, inDialog);
    settleEvents();
    EXPECT_TRUE(inDialog->isDialog);
    EXPECT_EQ(inDialog->level, 2);
    inDialog->close();
    settleEvents();
    EXPECT_TRUE(inDialogAnswer->arrived);
    EXPECT_EQ(state.entryCount(), 1);
    EXPECT_EQ(state.pageAt(0), newcomer->page);
}

TEST(ResponsiveLayoutPush, OutsideAScopeTheFallbackOpensThePage)
{
    // Shared with the tasks, which may end after the case's locals.
    const auto result = std::make_shared<std::optional<int>>();
    const auto inside = std::make_shared<std::optional<int>>();
    FakeResponsiveDialogs dialogs;
    QWidget outside;
    auto built = std::make_shared<BuiltPage>();
    ResponsivePushOptions<int> options;
    options.fallback = []() -> QCoro::Task<std::optional<int>> { co_return 42; };
    // The lambda captures nothing and takes everything by value. A coroutine keeps copies of its
    // parameters in its frame but not the captures of its lambda, so this stays valid after the
    // test has moved on.
    auto run = [](QWidget *from, ResponsivePushPageBuilder builder, ResponsivePushOptions<int> options,
                  std::shared_ptr<std::optional<int>> into) -> QCoro::Task<> {
        *into = co_await ResponsiveLayoutPush::pushOrShow<int>(from, std::move(builder), std::move(options));
    };
    run(&outside, recordingBuilder(built), options, result);
    settleEvents();
    EXPECT_EQ(*result, 42);
    // The fallback's 42 was the answer and the builder was never called, so the record is
    // untouched.
    EXPECT_EQ(built->level, -1);
    EXPECT_EQ(dialogs.dialogs.size(), 0);

    // Inside a scope the fallback is not asked.
    auto scope = scopeOfWidth(4000);
    run(scope->rootPage(0), recordingBuilder(built), options, inside);
    EXPECT_EQ(built->level, 1);
    EXPECT_EQ(scope->state().entryCount(), 1);
    // The page is still open, so the caller is still waiting.
    EXPECT_FALSE(inside->has_value());
}

TEST(ResponsiveLayoutPush, OutsideAScopeThePageShowsInADialog)
{
    FakeResponsiveDialogs dialogs;
    QWidget window;
    // Only the window is given a size. The default height limit checked below is 0.7 of its 1000
    // pixels, which is 700, together with a width limit of 400.
    window.resize(900, 1000);
    auto *caller = new QWidget(&window);

    auto built = std::make_shared<BuiltPage>();
    ResponsivePushOptions<QVariant> plain;
    plain.barrierDismissible = true;
    auto answer = open(caller, built, plain);
    ASSERT_EQ(dialogs.openCount(), 1);
    auto dialog = dialogs.last();
    // Level 0 marks a page that stands in no scope's stack.
    EXPECT_EQ(built->level, 0);
    EXPECT_TRUE(built->isDialog);
    EXPECT_EQ(dialog->content, built->page);
    EXPECT_FALSE(dialog->options.showHeader);
    EXPECT_TRUE(dialog->options.barrierDismissible);
    // Without a title there is no outer title bar, and so nothing to pass toolbar actions to.
    EXPECT_EQ(dialog->options.toolbarActionsNotifier, nullptr);
    SizeLimits expected;
    expected.maxWidth = 400;
    expected.maxHeight = 700;
    EXPECT_EQ(dialog->options.constraints, expected);
    EXPECT_FALSE(ResponsiveFallbackDialogChrome::usesOuterDialogTitleBar(built->page));
    // Closing from inside with a result answers the caller with it.
    EXPECT_TRUE(closeResponsiveDialog(built->page, QVariant(5)));
    settleEvents();
    ASSERT_TRUE(answer->arrived);
    EXPECT_EQ(answer->value, QVariant(5));

    // The page's own close action closes that dialog, with no result.
    auto closing = std::make_shared<BuiltPage>();
    auto closed = open(caller, closing);
    closing->close();
    settleEvents();
    EXPECT_TRUE(closed->arrived);
    EXPECT_EQ(closed->value, std::nullopt);
    EXPECT_EQ(dialogs.openCount(), 0);

    // Given limits win.
    ResponsivePushOptions<QVariant> limited;
    SizeLimits wide;
    wide.maxWidth = 600;
    limited.dialogConstraints = wide;
    open(caller, std::make_shared<BuiltPage>(), limited);
    // The given limits replace the default ones as a whole: the height limit of 700 is not merged
    // in.
    EXPECT_EQ(dialogs.last()->options.constraints, wide);

    // With a title: a title bar, the dialog's own size rule, and a frame that
    // tells the page the title bar is the dialog's.
    auto titled = std::make_shared<BuiltPage>();
    ResponsivePushOptions<QVariant> withTitle;
    withTitle.dialogTitle = QStringLiteral("账本");
    open(caller, titled, withTitle);
    dialog = dialogs.last();
    EXPECT_TRUE(dialog->options.showHeader);
    EXPECT_EQ(dialog->options.title, QStringLiteral("账本"));
    EXPECT_EQ(dialog->options.constraints, std::nullopt);
    EXPECT_TRUE(ResponsiveFallbackDialogChrome::usesOuterDialogTitleBar(titled->page));
    ASSERT_NE(ResponsiveFallbackDialogChrome::toolbarNotifier(titled->page), nullptr);
    // The page and the dialog must share one notifier object, otherwise actions set by the page
    // would not reach the title bar.
    EXPECT_EQ(dialog->options.toolbarActionsNotifier, ResponsiveFallbackDialogChrome::toolbarNotifier(titled->page));
    EXPECT_TRUE(ResponsiveFallbackDialogChrome::toolbarNotifier(titled->page)->get().isEmpty());
    // The lookup starts at the page and finds the frame around it; the caller stands outside that
    // frame and gets null.
    EXPECT_EQ(ResponsiveFallbackDialogChrome::toolbarNotifier(caller), nullptr);
}

TEST_F(ResponsiveTwoPagesOpen, PopReturnAtNominalLevelHandsTheResultToTheTopPage)
{

    // Level 1 clears both entries. The result goes to the first page to leave, which is the top
    // one, and the page below ends without a value.
    ResponsiveLayoutPush::popReturnAtNominalLevel(second->page, 1, QVariant(QStringLiteral("picked")));
    settleEvents();
    EXPECT_EQ(state.entryCount(), 0);
    EXPECT_EQ(secondAnswer->value, QVariant(QStringLiteral("picked")));
    EXPECT_TRUE(firstAnswer->arrived);
    EXPECT_EQ(firstAnswer->value, std::nullopt);

    QWidget outside;
    // Outside a scope there is no stack to pop, and the call just has to return.
    ResponsiveLayoutPush::popReturnAtNominalLevel(&outside, 1, QVariant(1));
}

TEST(ResponsiveNavigator, LooksUpWhereAPageStands)
{
    FakeResponsiveDialogs dialogs;
    QWidget outside;
    auto *inner = new QWidget(&outside);
    EXPECT_EQ(ResponsiveNavigator::maybeOf(inner), nullptr);
    EXPECT_EQ(ResponsiveNavigator::maybeCurrentNominalLevel(inner), std::nullopt);
    EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(inner), std::nullopt);
    // The maybe variants report a missing scope as null or nullopt, while this one throws.
    EXPECT_THROW(ResponsiveNavigator::of(inner), StateError);
    EXPECT_TRUE(ResponsiveNavigator::useMaterialAppBarTopRadius());

    auto scope = scopeOfWidth(4000);
    auto *inRoot = new QWidget(scope->rootPage(0));
    EXPECT_EQ(ResponsiveNavigator::maybeOf(inRoot), &scope->state());
    EXPECT_EQ(&ResponsiveNavigator::of(inRoot), &scope->state());
    // A root belongs to the scope but has no level of its own, so the level is empty while the
    // dialog question has a definite answer, false.
    EXPECT_EQ(ResponsiveNavigator::maybeCurrentNominalLevel(inRoot), std::nullopt);
    EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(inRoot), false);
    auto page = std::make_shared<BuiltPage>();
    open(inRoot, page);
    EXPECT_EQ(ResponsiveNavigator::maybeCurrentNominalLevel(page->page), 1);

    // Frames tell their pages when they stand elsewhere.
    int changes = 0;
    // Registered once the page already stands in its column, so the count covers later moves only.
    ResponsiveNavigator::followPlace(page->page, [&changes] { ++changes; });
    scope->resize(500, 500);
    settleEvents();
    EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(page->page), true);
    EXPECT_EQ(changes, 1);
    scope->resize(4000, 500);
    // Coming back to a column is reported during the resize itself, whereas the move into the
    // dialog was checked after the events had run.
    EXPECT_EQ(changes, 2);
}

TEST(ResponsiveNavigator, ClipsOnlyInTheDarkThemeWhenAsked)
{
    // The theme is set explicitly for each half, so neither depends on what was in force before.
    useDarkAppearance(false);
    QWidget context;
    auto page = std::make_unique<QWidget>();
    EXPECT_EQ(ResponsiveNavigator::clipMaterialDarkTopRadiusChrome(&context, page.get(), true), page.get());

    useDarkAppearance(true);
    EXPECT_EQ(ResponsiveNavigator::clipMaterialDarkTopRadiusChrome(&context, page.get(), false), page.get());
    std::unique_ptr<QWidget> clip(ResponsiveNavigator::clipMaterialDarkTopRadiusChrome(&context, page.get(), true));
    // Getting the page itself back means no clip was made. From here on the result must be a
    // separate widget, as ownership of the page passes to it.
    ASSERT_NE(clip.get(), page.get());
    page.release(); // the clip holds it now
    clip->setAttribute(Qt::WA_DontShowOnScreen);
    clip->resize(100, 60);
    clip->show();
    // On a clip of 100 by 60 the two top corner pixels are cut away, while the top edge is already
    // whole at x = 8 and the bottom corners stay square.
    const QRegion mask = clip->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(99, 0)));
    EXPECT_TRUE(mask.contains(QPoint(8, 0)));
    EXPECT_TRUE(mask.contains(QPoint(0, 59)));
    EXPECT_TRUE(mask.contains(QPoint(99, 59)));
    EXPECT_TRUE(mask.contains(QPoint(50, 30)));
}

TEST_F(ResponsiveTwoPagesOpen, ZyPopRouteLeavesThePageInsideAScopeWithItsResult)
{

    // From a column with pages to its right: the page itself is answered.
    int fallbacks = 0;
    // The page that was passed in gets the 3, although the second page is above it and leaves too.
    // This differs from popping to a level, where the top page takes the result.
    zyPopRoute(
        first->page, [&fallbacks] { ++fallbacks; }, QVariant(3));
    settleEvents();
    EXPECT_EQ(state.entryCount(), 0);
    EXPECT_EQ(firstAnswer->value, QVariant(3));
    EXPECT_TRUE(secondAnswer->arrived);
    EXPECT_EQ(secondAnswer->value, std::nullopt);

    // From a root page: the top page leaves, and with none the fallback runs.
    auto third = std::make_shared<BuiltPage>();
    auto thirdAnswer = open(scope->rootPage(0), third);
    // A root page cannot leave, so the result goes to the page on top of the stack.
    zyPopRoute(
        scope->rootPage(0), [&fallbacks] { ++fallbacks; }, QVariant(4));
    settleEvents();
    EXPECT_EQ(thirdAnswer->value, QVariant(4));
    zyPopRoute(scope->rootPage(0), [&fallbacks] { ++fallbacks; });
    // A count of one shows that the two earlier calls found a page to pop and left their fallbacks
    // alone.
    EXPECT_EQ(fallbacks, 1);

    // A page in a dialog of its own closes that dialog.
    QWidget window;
    // This window is in no scope, so the page gets a dialog of its own and never enters the
    // scope's stack.
    auto shown = std::make_shared<BuiltPage>();
    auto shownAnswer = open(&window, shown);
    zyPopRoute(shown->page, {}, QVariant(9));
    settleEvents();
    EXPECT_EQ(shownAnswer->value, QVariant(9));
    EXPECT_EQ(fallbacks, 1);
}

} // namespace
