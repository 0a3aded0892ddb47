/*
 * Checks how a scope divides its stacked pages between columns and a single dialog. The plan is
 * first tested as plain arithmetic on the options, the width, the number of entries and whether a
 * dialog is open; the later tests then resize, push and pop on live scopes. Stack and plan change
 * at once, while opening or closing the dialog and answering callers wait for the event loop. For
 * that reason the tests look at some values before settleEvents and at others after it, and the
 * order of those calls is part of what they check.
 */
#include "support/fake_responsive_dialogs.h"
#include "widgets/response_layouts/responsive_layout_scope.h"
#include "widgets/responsive_navigator.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>

namespace {

// Pages are line edits so that typed text can show later that the same widget was moved and not
// built again.
QWidget *pageNamed(const QString &name, QWidget *context)
{
    auto *page = new QLineEdit(context);
    page->setObjectName(name);
    return page;
}

// Spells out the column width of 350 and the spacing of 8, which the pixel sums in these tests are
// based on.
ResponsiveLayoutScopeOptions scopeOptions(int roots, int minColumns = 1, int maxColumns = 3, double columnWidth = 350,
                                          double spacing = 8)
{
    ResponsiveLayoutScopeOptions options;
    // Each builder keeps its own copy of the index because it may run after the loop has ended.
    for (int index = 0; index < roots; ++index)
        options.roots.append(
            [index](QWidget *context) { return pageNamed(QStringLiteral("root%1").arg(index), context); });
    options.columnWidth = columnWidth;
    options.spacing = spacing;
    options.minColumns = minColumns;
    options.maxColumns = maxColumns;
    return options;
}

// Builds a scope at its final size and then shows it without a window on the screen, so that page
// visibility can be checked.
std::unique_ptr<ResponsiveLayoutScope> shownScope(ResponsiveLayoutScopeOptions options, int width, int height = 600)
{
    auto scope = std::make_unique<ResponsiveLayoutScope>(std::move(options));
    scope->setAttribute(Qt::WA_DontShowOnScreen);
    scope->resize(width, height);
    scope->show();
    return scope;
}

// Pushes straight onto the scope's stack, always on top, unlike a push from a page, which first
// closes what stands to its right. The limits and the barrier flag matter once the page is in a
// dialog.
std::shared_ptr<PageAnswer> pushNamed(ResponsiveLayoutScope &scope, const QString &name,
                                      std::optional<SizeLimits> constraints = std::nullopt,
                                      bool barrierDismissible = false)
{
    return watchAnswer(scope.state().pushResult(
        barrierDismissible, [name](QWidget *context) { return pageNamed(name, context); }, constraints));
}

// The expected plans can be worked out by hand. For a width of 740 the inner width is 724, and
// (724 - 8) / 358 is exactly 2; one pixel less gives 1. The fit is at least 1 and at most the
// maximum. Roots take their columns first, entries fill what is left, and the remaining entries go
// to the dialog. At 3000 with five entries the fit is capped at 3, so two pages are inline and the
// dialog starts at entry 2.
TEST(ResponsiveLayoutScope, WorksOutColumnsAndDialogFromTheWidth)
{
    struct Case
    {
        const char *what;
        int roots, minColumns, maxColumns;
        double columnWidth, spacing;
        double width;
        int entries;
        // Says that a dialog is still open even if the plan no longer needs it. Blank columns are
        // then held back: one root and one page give two columns although the minimum is three.
        bool dialogOpen;
        // The dialog start is an index into the entries and equals the inline count when a dialog
        // is needed; otherwise it is 0. The column count includes roots and blank padding, so it
        // can be larger than the fit.
        ResponsiveLayoutPlan expected; // fit, inline, needsDialog, dialogStart, columns
    };
    // Inner width = width - 2 × spacing; fit = (inner - spacing) / (column + spacing).
    const Case cases[] = {
        {"inner 1000, two pages: one column, one in the dialog", 1, 2, 3, 350, 8, 1016, 2, false, {2, 1, true, 1, 2}},
        {"inner 700: every page in the dialog", 1, 2, 3, 350, 8, 716, 2, false, {1, 0, true, 0, 1}},
        {"one short of two columns", 1, 1, 3, 350, 8, 739, 1, false, {1, 0, true, 0, 1}},
        {"exactly two columns", 1, 1, 3, 350, 8, 740, 1, false, {2, 1, false, 0, 2}},
        {"one short of three columns", 1, 1, 3, 350, 8, 1097, 2, false, {2, 1, true, 1, 2}},
        {"exactly three columns", 1, 1, 3, 350, 8, 1098, 2, false, {3, 2, false, 0, 3}},
        {"wide, but no more than the maximum", 1, 1, 3, 350, 8, 3000, 5, false, {3, 2, true, 2, 3}},
        {"a maximum of one", 1, 1, 1, 350, 8, 3000, 1, false, {1, 0, true, 0, 1}},
        {"narrower than one column still shows one", 1, 1, 3, 350, 8, 10, 1, false, {1, 0, true, 0, 1}},
        {"no room at all", 1, 1, 3, 350, 8, 0, 0, false, {1, 0, false, 0, 1}},
        {"empty stack padded with blank columns", 1, 2, 3, 350, 8, 2000, 0, false, {3, 0, false, 0, 2}},
        {"padding to the minimum even where it does not fit", 1, 2, 3, 350, 8, 500, 0, false, {1, 0, false, 0, 2}},
        {"no padding while the dialog is closing", 1, 3, 3, 350, 8, 2000, 1, true, {3, 1, false, 0, 2}},
        {"stack wider than the minimum is not padded", 1, 2, 3, 350, 8, 2000, 2, false, {3, 2, false, 0, 3}},
        {"two roots always stand, even in one column", 2, 2, 3, 350, 8, 500, 1, false, {1, 0, true, 0, 2}},
        {"two roots and a page in three columns", 2, 2, 3, 350, 8, 1100, 1, false, {3, 1, false, 0, 3}},
        {"without spacing: exactly three of 300", 1, 1, 3, 300, 0, 900, 2, false, {3, 2, false, 0, 3}},
        {"without spacing: one short of three", 1, 1, 3, 300, 0, 899, 2, false, {2, 1, true, 1, 2}},
    };
    for (const Case &c : cases) {
        // Puts the name of the case into a failure message, as all cases share one expectation.
        SCOPED_TRACE(c.what);
        const ResponsiveLayoutScopeOptions options
            = scopeOptions(c.roots, c.minColumns, c.maxColumns, c.columnWidth, c.spacing);
        EXPECT_EQ(ResponsiveLayoutScope::plan(options, c.width, c.entries, c.dialogOpen), c.expected);
    }
}

TEST(ResponsiveLayoutScope, ColumnsShareTheWidthWithSpacingAllRound)
{
    FakeResponsiveDialogs dialogs;
    auto scope = shownScope(scopeOptions(1, 2), 1016, 400);
    // The empty stack shows the root and one blank column.
    EXPECT_EQ(scope->currentPlan().columns, 2);
    // The inner width is 1016 - 16 = 1000. One gap of 8 leaves 992, or 496 for each column, so the
    // second starts at 8 + 496 + 8 = 512. The height is 400 - 16 = 384.
    EXPECT_EQ(scope->columnRect(0), QRect(8, 8, 496, 384));
    EXPECT_EQ(scope->columnRect(1), QRect(512, 8, 496, 384));
    QWidget *root = scope->rootPage(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->mapTo(scope.get(), QPoint(0, 0)), QPoint(8, 8));
    EXPECT_EQ(root->size(), QSize(496, 384));
    EXPECT_FALSE(scope->state().canPop());
    // With no entries a pop changes nothing: roots are not part of the stack.
    scope->state().pop();
    EXPECT_EQ(scope->state().entryCount(), 0);

    auto answer = pushNamed(*scope, QStringLiteral("detail"));
    QWidget *detail = scope->state().pageAt(0);
    ASSERT_NE(detail, nullptr);
    // The first page takes over the place of the blank column, and the root does not move.
    EXPECT_EQ(detail->mapTo(scope.get(), QPoint(0, 0)), QPoint(512, 8));
    EXPECT_TRUE(detail->isVisible());
    // Entry 0 stands to the right of one root, which makes it level 1, and the next push would get
    // level 2.
    EXPECT_EQ(ResponsiveNavigator::maybeCurrentNominalLevel(detail), 1);
    EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(detail), false);
    EXPECT_EQ(scope->state().nextLevel(), 2);

    // Three columns share the width equally.
    scope->resize(1200, 400);
    pushNamed(*scope, QStringLiteral("more"));
    EXPECT_EQ(scope->currentPlan().columns, 3);
    const int width = scope->columnRect(0).width();
    for (int index = 1; index < 3; ++index) {
        // Gaps and margins leave 1200 - 32 = 1168 pixels, which three columns cannot share evenly,
        // so widths may differ by one.
        EXPECT_NEAR(scope->columnRect(index).width(), width, 1);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1 before the
        // spacing.
        EXPECT_EQ(scope->columnRect(index).left(), scope->columnRect(index - 1).right() + 1 + 8);
    }
    EXPECT_EQ(scope->columnRect(2).right(), 1200 - 8 - 1);
    EXPECT_EQ(dialogs.dialogs.size(), 0);
}

TEST(ResponsiveLayoutScope, PoppedPagesAnswerTheirCallers)
{
    FakeResponsiveDialogs dialogs;
    auto scope = shownScope(scopeOptions(1), 3000);
    ResponsiveLayoutScopeState &state = scope->state();

    auto first = pushNamed(*scope, QStringLiteral("a"));
    auto second = pushNamed(*scope, QStringLiteral("b"));
    // A third page has no column here, as the maximum is three including the root. It is popped
    // again before events are settled, so no dialog is opened for it. The pushes further down keep
    // to the same order, and the check for no dialogs at the end relies on it.
    auto third = pushNamed(*scope, QStringLiteral("c"));
    EXPECT_TRUE(state.canPop());
    state.pop(QVariant(QStringLiteral("done")));
    EXPECT_EQ(state.entryCount(), 2);
    // Answers come from the event loop, once the stack is whole again.
    EXPECT_FALSE(third->arrived);
    settleEvents();
    ASSERT_TRUE(third->arrived);
    EXPECT_EQ(third->value, QVariant(QStringLiteral("done")));
    EXPECT_FALSE(second->arrived);

    // The first page to leave takes the result, the others none.
    auto fourth = pushNamed(*scope, QStringLiteral("d"));
    // The depth is the number of entries to keep, so 0 clears the stack without touching the
    // roots.
    state.popUntilDepthWithResult(0, QVariant(7));
    settleEvents();
    EXPECT_EQ(state.entryCount(), 0);
    ASSERT_TRUE(fourth->arrived && second->arrived && first->arrived);
    EXPECT_EQ(fourth->value, QVariant(7));
    EXPECT_EQ(second->value, std::nullopt);
    EXPECT_EQ(first->value, std::nullopt);

    // A level at or below the roots empties the stack.
    for (const int level : {1, 0, -3}) {
        SCOPED_TRACE(level);
        auto a = pushNamed(*scope, QStringLiteral("a"));
        auto b = pushNamed(*scope, QStringLiteral("b"));
        // A level counts the root as well, and the page at that level leaves too. With one root,
        // level 1 is the first entry, and lower levels have no entry to stop at.
        state.popForNominalLevel(level);
        settleEvents();
        EXPECT_EQ(state.entryCount(), 0);
        EXPECT_TRUE(a->arrived && b->arrived);
        EXPECT_EQ(a->value, std::nullopt);
    }

    // A level inside the stack keeps the pages below it.
    auto a = pushNamed(*scope, QStringLiteral("a"));
    auto b = pushNamed(*scope, QStringLiteral("b"));
    auto c = pushNamed(*scope, QStringLiteral("c"));
    // Level 2 is entry 1, so b and c leave and only a stays.
    state.popForNominalLevel(2);
    settleEvents();
    EXPECT_EQ(state.entryCount(), 1);
    EXPECT_FALSE(a->arrived);
    EXPECT_TRUE(b->arrived && c->arrived);
    // A negative depth empties the stack just as 0 does.
    state.popUntilDepth(-1);
    settleEvents();
    EXPECT_TRUE(a->arrived);

    // A popped page is gone, not merely hidden.
    auto gone = pushNamed(*scope, QStringLiteral("gone"));
    // The guarded pointer turns null on deletion, which tells a destroyed page from a hidden one.
    QPointer<QWidget> page = state.pageAt(0);
    state.popToRoots();
    settleEvents();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(dialogs.dialogs.size(), 0);
}

TEST(ResponsiveLayoutScope, PagesMoveBetweenColumnsAndTheDialogAsTheyAre)
{
    FakeResponsiveDialogs dialogs;
    auto scope = shownScope(scopeOptions(1), 1200);
    ResponsiveLayoutScopeState &state = scope->state();
    auto first = pushNamed(*scope, QStringLiteral("a"));
    auto second = pushNamed(*scope, QStringLiteral("b"));
    // These pointers are kept to compare against after every resize: the pages must be the same
    // objects throughout.
    auto *a = qobject_cast<QLineEdit *>(state.pageAt(0));
    auto *b = qobject_cast<QLineEdit *>(state.pageAt(1));
    ASSERT_TRUE(a && b);
    a->setText(QStringLiteral("typed into a"));
    b->setText(QStringLiteral("typed into b"));
    settleEvents();
    EXPECT_EQ(dialogs.dialogs.size(), 0);

    // Two columns: the top page goes to the dialog, after the frame.
    scope->resize(800, 600);
    // At 800 the inner width is 784, and 776 / 358 rounds down to 2: the root and a keep their
    // columns and b moves. The plan says so immediately, but the dialog itself has to wait for the
    // events.
    EXPECT_TRUE(state.routeIsDialog());
    EXPECT_EQ(state.dialogStart(), 1);
    EXPECT_EQ(dialogs.dialogs.size(), 0);
    settleEvents();
    ASSERT_EQ(dialogs.openCount(), 1);
    const auto dialog = dialogs.last();
    EXPECT_FALSE(dialog->options.showHeader);
    // The dialog is given the address of the scope's own notifier, so it can follow later changes
    // of the top page's limits.
    EXPECT_EQ(dialog->options.constraintsListenable, &state.dialogConstraints());
    EXPECT_EQ(state.pageAt(1), b);
    EXPECT_TRUE(dialog->content->isAncestorOf(b));
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(b), true);
    EXPECT_EQ(ResponsiveNavigator::maybeCurrentNominalLevel(b), 2);
    EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(a), false);

    // One column: both pages in the same dialog, the top one alone showing.
    scope->resize(500, 600);
    settleEvents();
    // This counts every dialog opened so far, while openCount covers those still open. One here
    // means the existing dialog was used again.
    EXPECT_EQ(dialogs.dialogs.size(), 1);
    EXPECT_EQ(state.dialogStart(), 0);
    EXPECT_TRUE(dialog->content->isAncestorOf(a));
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    // The level depends on the place in the stack, so moving into the dialog does not change it.
    EXPECT_EQ(ResponsiveNavigator::maybeCurrentNominalLevel(a), 1);

    // Wide again: the pages come back as columns, the scope closes its
    // dialog, and nobody has been answered.
    scope->resize(1200, 600);
    EXPECT_FALSE(state.routeIsDialog());
    settleEvents();
    EXPECT_EQ(dialogs.openCount(), 0);
    EXPECT_FALSE(state.isDialogOpen());
    ASSERT_EQ(state.entryCount(), 2);
    EXPECT_EQ(state.pageAt(0), a);
    EXPECT_EQ(state.pageAt(1), b);
    // The pages must be back under the scope after the dialog has closed, otherwise they would
    // have gone with its content.
    EXPECT_TRUE(scope->isAncestorOf(a) && scope->isAncestorOf(b));
    EXPECT_TRUE(a->isVisible() && b->isVisible());
    EXPECT_EQ(a->text(), QStringLiteral("typed into a"));
    EXPECT_EQ(b->text(), QStringLiteral("typed into b"));
    EXPECT_EQ(ResponsiveNavigator::maybeRouteIsDialog(b), false);
    // A dialog closed by the scope because there is room again does not count as a dismissal, so
    // both callers go on waiting.
    EXPECT_FALSE(first->arrived || second->arrived);

    // And into a new dialog once more.
    scope->resize(500, 600);
    settleEvents();
    EXPECT_EQ(dialogs.dialogs.size(), 2);
    EXPECT_EQ(dialogs.openCount(), 1);
    EXPECT_TRUE(dialogs.last()->content->isAncestorOf(b));
    EXPECT_EQ(b->text(), QStringLiteral("typed into b"));
}

TEST(ResponsiveLayoutScope, OneDialogHoldsEveryPageThatFindsNoColumn)
{
    FakeResponsiveDialogs dialogs;
    // At 500 pixels only the root has a column, so every push goes to the dialog.
    auto scope = shownScope(scopeOptions(1), 500);
    ResponsiveLayoutScopeState &state = scope->state();
    SizeLimits narrow;
    narrow.maxWidth = 320;
    auto first = pushNamed(*scope, QStringLiteral("a"), std::nullopt, /*barrierDismissible*/ true);
    settleEvents();
    ASSERT_EQ(dialogs.openCount(), 1);
    const auto dialog = dialogs.last();
    // The rule comes from the push that opened the dialog.
    EXPECT_TRUE(dialog->options.barrierDismissible);
    EXPECT_EQ(state.dialogConstraints().get(), std::nullopt);
    // Read once the dialog is up, so that the later checks can show this widget being covered and
    // uncovered, not replaced.
    QWidget *a = state.pageAt(0);

    // Pushed while it is open: on top in the same dialog, which keeps its
    // barrier rule and follows the top page's size.
    auto second = pushNamed(*scope, QStringLiteral("b"), narrow, false);
    settleEvents();
    EXPECT_EQ(dialogs.dialogs.size(), 1);
    QWidget *b = state.pageAt(1);
    EXPECT_TRUE(dialog->content->isAncestorOf(b));
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(state.dialogConstraints().get(), narrow);

    // Popping uncovers the page below, unchanged.
    state.pop(QVariant(2));
    settleEvents();
    EXPECT_EQ(second->value, QVariant(2));
    EXPECT_EQ(state.pageAt(0), a);
    EXPECT_TRUE(a->isVisible());
    // The top page is now the one pushed without limits, so the notifier goes back to none.
    EXPECT_EQ(state.dialogConstraints().get(), std::nullopt);
    EXPECT_EQ(dialogs.openCount(), 1);

    // The last page leaving closes the dialog; nothing more is removed.
    state.pop(QVariant(1));
    settleEvents();
    EXPECT_EQ(dialogs.openCount(), 0);
    EXPECT_FALSE(state.isDialogOpen());
    EXPECT_EQ(first->value, QVariant(1));
    // The closed dialog must leave nothing behind in the state: a later push opens a new one, and
    // its page stays unanswered.
    auto later = pushNamed(*scope, QStringLiteral("c"));
    settleEvents();
    EXPECT_EQ(dialogs.openCount(), 1);
    EXPECT_FALSE(later->arrived);
}

TEST(ResponsiveLayoutScope, DismissingTheDialogTakesItsPagesOff)
{
    FakeResponsiveDialogs dialogs;
    // At 800 there are two columns, so a stands beside the root while b and c share the dialog.
    auto scope = shownScope(scopeOptions(1), 800);
    ResponsiveLayoutScopeState &state = scope->state();
    auto inColumn = pushNamed(*scope, QStringLiteral("a"));
    auto inDialog = pushNamed(*scope, QStringLiteral("b"));
    auto onTop = pushNamed(*scope, QStringLiteral("c"));
    settleEvents();
    ASSERT_EQ(dialogs.openCount(), 1);
    QPointer<QWidget> b = state.pageAt(1);

    // A dismissal comes from the dialog and not from the stack, so the scope has to remove the
    // entries from its dialog start onwards. That start is 1, which takes the count from three to
    // one.
    dialogs.dismiss(dialogs.last());
    settleEvents();
    EXPECT_FALSE(state.isDialogOpen());
    EXPECT_EQ(state.entryCount(), 1);
    EXPECT_TRUE(inDialog->arrived && onTop->arrived);
    EXPECT_EQ(inDialog->value, std::nullopt);
    EXPECT_EQ(onTop->value, std::nullopt);
    EXPECT_FALSE(inColumn->arrived);
    EXPECT_TRUE(b.isNull());
    // No dialog comes back for the page that stays a column.
    EXPECT_EQ(dialogs.dialogs.size(), 1);
    // The remaining page fits beside the root, so the plan asks for no dialog either.
    EXPECT_FALSE(state.routeIsDialog());
}

TEST(ResponsiveLayoutScope, AnEndedScopeAnswersAtOnce)
{
    FakeResponsiveDialogs dialogs;
    auto scope = shownScope(scopeOptions(1), 500);
    ResponsiveLayoutScopeState &state = scope->state();
    auto waiting = pushNamed(*scope, QStringLiteral("a"));
    settleEvents();
    ASSERT_EQ(dialogs.openCount(), 1);

    // Ends the state while the scope widget still exists, so the reference can still be used
    // below.
    state.dispose();
    settleEvents();
    EXPECT_TRUE(waiting->arrived);
    EXPECT_EQ(waiting->value, std::nullopt);
    EXPECT_EQ(dialogs.openCount(), 0);

    // A push after the end still has to give an answer, or its caller would wait for ever. It ends
    // with no value and adds no entry.
    auto late = pushNamed(*scope, QStringLiteral("b"));
    settleEvents();
    EXPECT_TRUE(late->arrived);
    EXPECT_EQ(late->value, std::nullopt);
    EXPECT_EQ(state.entryCount(), 0);
    state.pop();
    // Still the one dialog from before the end: neither the late push nor the pop opened another.
    EXPECT_EQ(dialogs.dialogs.size(), 1);

    // Destroying a scope with pages still stacked answers them too.
    auto other = shownScope(scopeOptions(1), 3000);
    auto orphan = pushNamed(*other, QStringLiteral("c"));
    // The answer is held by a shared pointer outside the scope, so it can be read after the scope
    // is gone.
    other.reset();
    settleEvents();
    EXPECT_TRUE(orphan->arrived);
}

} // namespace
