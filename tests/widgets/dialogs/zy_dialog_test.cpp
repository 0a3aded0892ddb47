/*
 * Exercises showZyDialog from opening to result: sizes, ways of closing, the dismiss guard, focus,
 * stacking, the title bar, styling and painting. A typical test builds its content, shows it in a
 * DialogTestWindow, lets the route settle, looks at it or acts on it, then closes it and takes the
 * result from the task with awaitTask. An empty result means that the dialog ended without a
 * value. The result can come before the closing motion is over, which is why some tests also wait
 * until the window is clear.
 */
#include "widgets/dialogs/zy_dialog.h"

#include "support/dialog_test_window.h"

#include "app/zy_context_extensions.h"
#include "support/click_sound_recorder.h"
#include "support/theme_appearance.h"
#include "support/widget_pixels.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_text_button.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>

namespace {

// Stands for a height limit that is not there; as a double it compares above any window height.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

ZyDialogRoute *routeOf(QWidget *inside)
{
    return ZyDialogRoute::containing(inside);
}

// One row of the size table. SizeLimits lists the least and greatest width, then the least and
// greatest height. content is a function and not a widget, so a row creates its widget only when
// its turn comes, after its window.
struct SizeRuleCase
{
    const char *name;
    QSize window;
    std::optional<SizeLimits> constraints;
    std::optional<ZyDialogConstraintsType> type;
    bool showHeader;
    QWidget *(*content)();
    SizeLimits limits;
    QSize box;
};

TEST(ZyDialog, SizeRulesGiveTheLimitsAndTheBoxFollowsItsContentWithinThem)
{
    // A titled box adds its 56-high bar and 8 below the content.
    const SizeRuleCase cases[] = {
        {"no arguments",
         {800, 800},
         {},
         {},
         true,
         []() -> QWidget * {
             // 100 of content, 56 of bar and 8 below make 164. The height limit of 700 is the
             // 800-high window less 100.
             return new FixedContent({300, 100});
         },
         {0, 400, 0, 700},
         {300, 164}},
        {"wide content stops at 400",
         {800, 800},
         {},
         {},
         true,
         []() -> QWidget * {
             return new FixedContent({900, 100});
         },
         {0, 400, 0, 700},
         {400, 164}},
        {"constraints beat fixed400x70 and get no height limit",
         {800, 800},
         SizeLimits {10, 500, 20, kUnbounded},
         ZyDialogConstraintsType::fixed400x70,
         true,
         []() -> QWidget * {
             // The content needs 900 + 64 = 964, which the given limits allow, so here the window
             // itself stops the box at 800.
             return new FixedContent({450, 900});
         },
         {10, 500, 20, kUnbounded},
         {450, 800}},
        {"fixed400x70 is exactly 400 wide and as high as short content",
         {800, 800},
         {},
         ZyDialogConstraintsType::fixed400x70,
         true,
         []() -> QWidget * {
             // Least and greatest width are both 400, which widens the box beyond its 100-wide
             // content. The height still follows the content: 50 + 64 = 114.
             return new FixedContent({100, 50});
         },
         {400, 400, 0, 700},
         {400, 114}},
        {"a window under 100 high leaves no height",
         {800, 90},
         {},
         {},
         false,
         []() -> QWidget * {
             // 90 less 100 would be negative and is held at 0, so the box keeps its width but gets
             // no height.
             return new FixedContent({200, 50});
         },
         {0, 400, 0, 0},
         {200, 0}},
        {"growing content fills 700 of an 800-high window",
         {800, 800},
         {},
         {},
         false,
         []() -> QWidget * {
             // The size asked for is only 200 by 50; the expanding policy makes the box take the
             // greatest width and height.
             return new FixedContent({200, 50}, QSizePolicy::Expanding);
         },
         {0, 400, 0, 700},
         {400, 700}},
    };
    for (const SizeRuleCase &rule : cases) {
        SCOPED_TRACE(rule.name);
        DialogTestWindow window(rule.window);
        QWidget *content = rule.content();
        ZyDialogOptions options;
        options.constraints = rule.constraints;
        options.constraintsType = rule.type;
        options.showHeader = rule.showHeader;
        QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content, options);
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(zyDialogLimits(content), rule.limits);
        EXPECT_EQ(route->frame()->size(), rule.box);
        EXPECT_EQ(route->frame()->geometry().center(), route->rect().center());
        // Closing without a value gives the same empty result as a dismissal.
        closeZyDialog(content);
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    }
}

TEST(ZyDialog, DefaultDialogHasACloseButtonAndClosesWithNoneByBarrierEscapeOrCloseButton)
{
    ClickSoundRecorder sounds;
    DialogTestWindow window;
    const std::function<void(ZyDialogRoute *)> ways[] = {
        [&](ZyDialogRoute *) { window.clickBarrier(); },
        [&](ZyDialogRoute *) { window.pressEscape(); },
        [&](ZyDialogRoute *route) {
            auto *close = route->findChild<ZyBackButton *>(QStringLiteral("ZyDialogCloseButton"));
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        },
    };
    for (const auto &close : ways) {
        auto *content = new FixedContent({200, 80});
        QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content);
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        ASSERT_NE(route->titleBar(), nullptr);
        EXPECT_EQ(route->titleBar()->title(), nullptr);
        EXPECT_TRUE(route->titleBar()->actions().isEmpty());
        close(route);
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
        // Checked without waiting for the closing motion: the route has left the list by the time
        // the result arrives.
        EXPECT_TRUE(window.routes().isEmpty());
    }
}

TEST(ZyDialog, ContentClosesWithItsValueAndNothingIsLeftAfterwards)
{
    DialogTestWindow window;
    auto *content = new QWidget;
    auto *save = new QPushButton(QStringLiteral("save"), content);
    // The button reaches its dialog just by being inside it: the pop starts from save and hands 42
    // to the waiting call.
    QObject::connect(save, &QPushButton::clicked, [save] { zyPopRoute(save, {}, QVariant(42)); });
    QPointer<QWidget> watched(content);
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content);
    window.settledTop();
    EXPECT_TRUE(isInZyDialog(save));
    EXPECT_FALSE(isInZyDialog(window.pageField));
    QTest::mouseClick(save, Qt::LeftButton);
    // Asked right after the click, before any wait: a dialog that has begun to close no longer
    // counts as one.
    EXPECT_FALSE(isInZyDialog(save));
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QVariant>(42));
    window.waitUntilClear();
    EXPECT_TRUE(watched.isNull());
    // A widget outside a dialog has nothing to close, which is reported as false. The host lets
    // the mouse through again, so the page behind it can be clicked.
    EXPECT_FALSE(closeZyDialog(window.pageField, 1));
    EXPECT_TRUE(window.host()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// A content kept through its closing motion hears nothing more of what it
// listens to outside, and its copy of the dialog's key outlives the key the
// showing call held.
TEST(ZyDialog, AClosedDialogsContentHearsNoMoreAndItsKeyCopyStaysSound)
{
    DialogTestWindow window;
    Observable<int> outside {0};
    auto *content = new QWidget;
    int heard = 0;
    // Registered before the dialog is shown. The scope ends the listening when the dialog closes
    // and not when the content is destroyed, as the unchanged count after the second set shows.
    outside.listen(zyDialogListenerScope(content), [&heard](int) { ++heard; });
    std::optional<ZyDialogKey> kept;
    // The key lives only in the call that shows the dialog.
    QCoro::Task<std::optional<QVariant>> shown = [&] {
        // The copy is taken before the key has a widget, so it can name one later only if copies
        // share their state. key and options are gone when the lambda returns, while the dialog is
        // still opening.
        ZyDialogKey key;
        kept = key;
        ZyDialogOptions options;
        options.showHeader = false;
        options.contentDialogKey = &key;
        return showZyDialog(window.get(), content, options);
    }();
    window.settledTop();
    EXPECT_EQ(kept->widget(), content) << "the copy names the dialog's view";
    outside.set(1);
    EXPECT_EQ(heard, 1);

    QPointer<QWidget> watched(content);
    ASSERT_TRUE(closeZyDialog(content, 7));
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QVariant>(7));
    // The content must still exist here for the next check to mean anything: if it were gone, its
    // silence would prove nothing.
    ASSERT_FALSE(watched.isNull()) << "still fading out";
    outside.set(2);
    EXPECT_EQ(heard, 1) << "the closed dialog's content is no longer told";
    EXPECT_EQ(kept->widget(), content);
    window.waitUntilClear();
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(kept->widget(), nullptr) << "the key names nothing once the view has gone";
}

TEST(ZyDialog, WithoutBarrierDismissAndEscapeOnlyTheContentCloses)
{
    DialogTestWindow window;
    auto *content = new FixedContent({200, 80});
    ZyDialogOptions options;
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    bool done = false;
    // The coroutine reaches its captures through this lambda object, so run has to stay alive
    // until the task has finished. It runs at once as far as co_await, so the dialog is already
    // there when settledTop looks for it.
    auto run = [&]() -> QCoro::Task<> {
        const std::optional<QVariant> result = co_await showZyDialog(window.get(), content, options);
        EXPECT_EQ(result, std::optional<QVariant>(QStringLiteral("ok")));
        done = true;
    };
    QCoro::Task<> running = run();
    window.settledTop();
    window.clickBarrier();
    window.pressEscape();
    // Lets a close that was merely queued happen before the check that nothing did.
    QApplication::processEvents();
    EXPECT_FALSE(done);
    EXPECT_EQ(window.routes().size(), 1);
    closeZyDialog(content, QStringLiteral("ok"));
    awaitTask(std::move(running));
    EXPECT_TRUE(done);
}

TEST(ZyDialog, FullscreenPageCoversTheWindowAndIgnoresEscapeAndClicks)
{
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header);
        DialogTestWindow window;
        auto *content = new FixedContent({100, 100});
        ZyDialogOptions options;
        options.fullscreen = true;
        options.title = QStringLiteral("账单");
        options.showFullscreenDialogHeader = header;
        QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content, options);
        ZyDialogRoute *route = window.settledTop();
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->frame()->geometry(), window.get()->rect());
        EXPECT_EQ(route->titleBar() != nullptr, header);
        // QRect::bottom() is the last row inside, so the content reaches the window's lower edge.
        // Its top is at 56 under a header and at 0 without one.
        EXPECT_EQ(content->geometry().bottom(), window.get()->height() - 1);
        EXPECT_EQ(content->y(), header ? ZyDialogTitleBar::kHeight : 0);
        // A full-window page has no size rule, which is reported as no limits at all and not as
        // very large ones.
        EXPECT_EQ(zyDialogLimits(content), std::nullopt);
        QTest::mouseClick(content, Qt::LeftButton);
        window.pressEscape();
        QApplication::processEvents();
        EXPECT_EQ(window.routes().size(), 1);
        // The page is drawn in the page colour, with no barrier.
        const QImage picture = route->grab().toImage();
        // Width and height of the image count its own pixels, so the sample stays in the corner
        // whatever the screen's scale.
        EXPECT_EQ(picture.pixelColor(picture.width() - 2, picture.height() - 2),
                  ZyContextExtensions::pageBackgroundColor());
        closeZyDialog(content);
        EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    }

    // Without a header at all, whatever the full-window header flag says.
    DialogTestWindow window;
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showHeader = false;
    auto *content = new FixedContent({100, 100});
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content, options);
    EXPECT_EQ(window.settledTop()->titleBar(), nullptr);
    closeZyDialog(content);
    awaitTask(std::move(shown));
}

TEST(ZyDialog, AWindowDestroyedWhileAwaitedCompletesWithNone)
{
    auto window = std::make_unique<DialogTestWindow>();
    auto *content = new FixedContent({200, 80});
    QPointer<QWidget> watched(content);
    bool done = false;
    // Starts with a value, so an empty result at the end must have been assigned by the coroutine.
    std::optional<QVariant> result = QVariant(1);
    auto run = [&]() -> QCoro::Task<> {
        result = co_await showZyDialog(window->get(), content);
        done = true;
    };
    QCoro::Task<> running = run();
    window->settledTop();
    window.reset();
    // The window takes the content with it at once, but the waiting coroutine is not resumed from
    // inside the destruction. It still has to run on to its end, which is what awaitTask waits
    // for.
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(done);
    awaitTask(std::move(running));
    EXPECT_TRUE(done);
    EXPECT_EQ(result, std::nullopt);
}

TEST(ZyDialog, ContentDestroyedByItsCallerClosesTheDialogWithNone)
{
    DialogTestWindow window;
    auto *content = new FixedContent({200, 80});
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content);
    ZyDialogRoute *route = window.settledTop();
    delete content;
    // The close has begun within the delete itself, with no event processed in between.
    EXPECT_TRUE(route->isClosing());
    // Gives the route a reason to lay itself out while it is closing and has no content left.
    window.get()->resize(700, 700);
    QApplication::processEvents();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    window.waitUntilClear();
}

TEST(ZyDialog, ShownViewsHandedToTheDialogAreShownInIt)
{
    DialogTestWindow window;
    auto *content = new FixedContent({200, 80});
    // Qt hides a widget when its parent changes, so a view shown before the call is visible in the
    // dialog only if it is shown again after being taken in.
    content->show();
    ZyDialogOptions options;
    options.title = QStringLiteral("标题");
    auto *action = new FixedContent({20, 20});
    action->show();
    options.actions = {action};
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content, options);
    window.settledTop();
    EXPECT_TRUE(content->isVisible());
    EXPECT_TRUE(action->isVisible());
    closeZyDialog(content);
    awaitTask(std::move(shown));
}

TEST(ZyDialog, ADialogKeepsTheAppearanceItsCallerPlaceForces)
{
    useDarkAppearance(false);
    DialogTestWindow window;
    auto *darkPanel = new QWidget(window.get());
    // The dialog opens in a light window but takes its appearance from the widget passed as its
    // caller. The light appearance has to be set first, or the two barrier colours compared below
    // would not differ.
    ZyContextExtensions::setPlaceDark(darkPanel, true);
    auto *content = new FixedContent({200, 80});
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(darkPanel, content);
    ZyDialogRoute *route = window.settledTop();
    EXPECT_TRUE(ZyContextExtensions::isDarkAt(content));
    EXPECT_EQ(route->barrierColor(), ZyContextExtensions::barrierColor(darkPanel));
    EXPECT_NE(route->barrierColor(), ZyContextExtensions::barrierColor(window.get()));
    closeZyDialog(content);
    awaitTask(std::move(shown));
}

TEST(ZyDialog, WithoutAWindowTheDialogCompletesAtOnceAndDropsItsViews)
{
    QPointer<QWidget> content(new QWidget);
    EXPECT_EQ(awaitTask(showZyDialog(nullptr, content)), std::nullopt);
    // Deferred deletion normally waits for an event loop; sending these events by hand carries it
    // out now. A null receiver covers all objects.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(content.isNull());
}

TEST(ZyDialog, TwoDialogsOpenedAtOnceStackAndEachReturnsItsOwnResult)
{
    DialogTestWindow window;
    auto *first = new FixedContent({200, 80});
    auto *second = new FixedContent({100, 40});
    QStringList order;
    // name is taken by value so that it lives in the coroutine's own frame while the dialog is
    // open. Both calls append to the same list, which records the order of closing.
    auto run = [&](QWidget *content, QString name) -> QCoro::Task<> {
        const std::optional<QVariant> result = co_await showZyDialog(window.get(), content);
        order.append(name + QLatin1Char('=') + (result ? result->toString() : QStringLiteral("none")));
    };
    QCoro::Task<> one = run(first, QStringLiteral("first"));
    QCoro::Task<> two = run(second, QStringLiteral("second"));
    // Both routes are listed at once, before either opening has settled.
    ASSERT_EQ(window.routes().size(), 2);
    EXPECT_EQ(window.routes().at(0), routeOf(first));
    EXPECT_EQ(window.top(), routeOf(second));
    // A press outside both boxes reaches the top dialog only.
    window.settledTop();
    window.clickBarrier();
    awaitTask(std::move(two));
    EXPECT_EQ(window.routes(), QList<ZyDialogRoute *> {routeOf(first)});
    closeZyDialog(first, QStringLiteral("a"));
    awaitTask(std::move(one));
    EXPECT_EQ(order, (QStringList {QStringLiteral("second=none"), QStringLiteral("first=a")}));
}

TEST(ZyDialog, CloseButtonEscapeAndBarrierAllAskTheContentsGuard)
{
    ClickSoundRecorder sounds;
    DialogTestWindow window;
    auto *content = new QWidget;
    auto *inner = new QLineEdit(content);
    new QVBoxLayout(content);
    content->layout()->addWidget(inner);
    int asked = 0;
    bool allow = false;
    // The guard sits on a field inside the content, not on the content itself, and still governs
    // the whole dialog. It reads allow on each run, so changing the variable later changes the
    // answer.
    setZyDialogDismissGuard(inner, [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return allow;
    });
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content);
    ZyDialogRoute *route = window.settledTop();
    inner->setFocus();
    window.pressEscape();
    window.clickBarrier();
    auto *close = route->findChild<ZyBackButton *>(QStringLiteral("ZyDialogCloseButton"));
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    // The guard answers through a task, so the count is waited for. Key, barrier and button make
    // three attempts; all are refused and the route stays.
    processEventsUntil([&] { return asked == 3; });
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(window.routes().size(), 1);

    allow = true;
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    EXPECT_EQ(asked, 4);
}

TEST(ZyDialog, GuardIsNotAskedWhenTheContentClosesWithAResult)
{
    DialogTestWindow window;
    auto *content = new FixedContent({100, 100});
    int asked = 0;
    // This guard refuses whenever it is asked, so the dialog can close here only by passing it
    // over.
    setZyDialogDismissGuard(content, [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return false;
    });
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content);
    window.settledTop();
    closeZyDialog(content, true);
    EXPECT_EQ(awaitTask(std::move(shown)), std::optional<QVariant>(true));
    EXPECT_EQ(asked, 0);
}

TEST(ZyDialog, KeyboardStaysInsideTheDialogAndComesBackAfterwards)
{
    ClickSoundRecorder sounds;
    DialogTestWindow window;
    // The starting point for the last check: the field that has the focus now must have it again
    // once the dialog is gone.
    ASSERT_EQ(window.get()->focusWidget(), window.pageField);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *name = new QLineEdit(content);
    int pressed = 0;
    auto *confirm = new ZyTextButton(new QLabel(QStringLiteral("确定")), [&] { ++pressed; });
    column->addWidget(name);
    column->addWidget(confirm);
    setZyDialogDefaultButton(confirm);
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content);
    ZyDialogRoute *route = window.settledTop();
    // At first the focus is on the route itself and not on the field or a button, so an Enter sent
    // there has to be passed on to the default button.
    EXPECT_EQ(window.get()->focusWidget(), route);

    // Enter presses the default button while nothing else takes it.
    QTest::keyClick(route, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);

    // Tab goes round the close button, the field and the button only.
    auto *close = route->findChild<ZyBackButton *>(QStringLiteral("ZyDialogCloseButton"));
    QList<QWidget *> visited;
    // Four steps over three stops show the wrap: the fourth is back on the close button, from
    // where one step backwards lands on confirm.
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(window.get()->focusWidget(), Qt::Key_Tab);
        visited.append(window.get()->focusWidget());
    }
    EXPECT_EQ(visited, (QList<QWidget *> {close, name, confirm, close}));
    QTest::keyClick(window.get()->focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(window.get()->focusWidget(), confirm);

    // Focus given to the page behind comes back to the dialog.
    window.pageField->setFocus();
    EXPECT_TRUE(route->isAncestorOf(window.get()->focusWidget()) || window.get()->focusWidget() == route);

    name->setFocus();
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(shown)), std::nullopt);
    EXPECT_EQ(window.get()->focusWidget(), window.pageField);
}

TEST(ZyDialog, ResizingTheWindowKeepsTheLimitsOfTheOpeningExceptForAListenedBareBox)
{
    DialogTestWindow window;
    auto *titled = new FixedContent({200, 80}, QSizePolicy::Expanding);
    QCoro::Task<std::optional<QVariant>> first = showZyDialog(window.get(), titled);
    window.settledTop();
    window.get()->resize(800, 500);
    QApplication::processEvents();
    // The window was 800 high at the opening, hence 700. Worked out anew, the limit would be 500
    // less 100, and the box would be 400 high; with 700 kept, it is the window that stops the box
    // at 500.
    EXPECT_EQ(zyDialogLimits(titled)->maxHeight, 700);
    // What the smaller window shows, centred.
    EXPECT_EQ(routeOf(titled)->frame()->height(), 500);
    closeZyDialog(titled);
    awaitTask(std::move(first));

    Observable<std::optional<SizeLimits>> listened(SizeLimits {0, 300, 0, 300});
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsListenable = &listened;
    // With both set, the listenable's value comes first and these constraints serve when it holds
    // none. The 500 by 500 content exceeds all the limits used here, so the box size shows which
    // are in force: 300 by 300, then 350 by 200, then 250 by 250.
    options.constraints = SizeLimits {0, 250, 0, 250};
    auto *bare = new FixedContent({500, 500});
    QCoro::Task<std::optional<QVariant>> second = showZyDialog(window.get(), bare, options);
    ZyDialogRoute *route = window.settledTop();
    EXPECT_EQ(route->frame()->size(), QSize(300, 300));
    listened.set(SizeLimits {0, 350, 0, 200});
    // No events are processed in between, so the box has to take its new size within set().
    EXPECT_EQ(route->frame()->size(), QSize(350, 200));
    listened.set(std::nullopt);
    EXPECT_EQ(route->frame()->size(), QSize(250, 250));
    closeZyDialog(bare);
    awaitTask(std::move(second));

    // A titled box ignores the listenable.
    options.showHeader = true;
    listened.set(SizeLimits {0, 100, 0, 100});
    auto *ignoring = new FixedContent({500, 500});
    QCoro::Task<std::optional<QVariant>> third = showZyDialog(window.get(), ignoring, options);
    // These are the plain constraints, not the 100 that the listenable now holds.
    EXPECT_EQ(zyDialogLimits(ignoring), (SizeLimits {0, 250, 0, 250}));
    closeZyDialog(ignoring);
    awaitTask(std::move(third));
}

TEST(ZyDialog, TitleBarShowsTitleLeadingAndNotifiedActionsBeforeTheFixedOnes)
{
    DialogTestWindow window;
    Observable<QList<QWidget *>> notified;
    ZyDialogOptions options;
    options.title = QStringLiteral("编辑账户");
    auto *fixed = new FixedContent({30, 30});
    options.actions = {fixed};
    options.toolbarActionsNotifier = &notified;
    ZyDialogKey key;
    options.contentDialogKey = &key;
    auto *content = new FixedContent({300, 100});
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content, options);
    ZyDialogRoute *route = window.settledTop();
    ZyDialogTitleBar *bar = route->titleBar();
    ASSERT_NE(bar->title(), nullptr);
    EXPECT_EQ(bar->title()->objectName(), QStringLiteral("ZyDialogTitle"));
    // In a titled box the key names the whole frame. In a bare one it names the content, as the
    // test on the kept key expects.
    EXPECT_EQ(key.widget(), route->frame());
    EXPECT_EQ(bar->actions(), QList<QWidget *> {fixed});

    auto *first = new FixedContent({20, 20});
    auto *second = new FixedContent({20, 20});
    // The notified actions stand before the fixed ones, and each set replaces their whole list. An
    // action missing from the new list is deleted by a posted event, while one that stays keeps
    // its widget.
    notified.set({first, second});
    EXPECT_EQ(bar->actions(), (QList<QWidget *> {first, second, fixed}));
    EXPECT_LT(first->x(), second->x());
    EXPECT_LT(second->x(), fixed->x());
    QPointer<QWidget> dropped(first);
    notified.set({second});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dropped.isNull());
    EXPECT_EQ(bar->actions(), (QList<QWidget *> {second, fixed}));
    // With a key the content sits flush under the bar, with no space below.
    EXPECT_EQ(content->geometry().bottom(), route->frame()->height() - 1);
    closeZyDialog(content);
    awaitTask(std::move(shown));
}

TEST(ZyDialog, ContentStyleLaysItsFieldsOverTheTitledBoxAndLeavesTheBareBoxAlone)
{
    DialogTestWindow window;
    ZyDialogStyle style;
    style.padding = QMargins(10, 10, 10, 10);
    style.bodyPadding = QMargins(4, 4, 4, 4);
    // The optional has to hold a decoration before its fields can be reached through the arrow.
    style.decoration = BoxDecoration {};
    style.decoration->fill = QColor(200, 0, 0);
    style.decoration->radius = 8;
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header);
        ZyDialogOptions options;
        options.showHeader = header;
        options.contentDialogStyle = style;
        auto *content = new FixedContent({200, 100});
        QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content, options);
        ZyDialogRoute *route = window.settledTop();
        // This cast is unchecked: it relies on the frame being a ZyDialogBox both with and without
        // a header.
        auto *box = static_cast<ZyDialogBox *>(route->frame());
        if (header) {
            // Left is padding 10 plus body padding 4; top is 10 + 56 + 4 = 70. The box is 200 + 2
            // * 14 = 228 wide and 184 high, where the body padding takes the place of the usual 8
            // below the content.
            EXPECT_EQ(content->geometry(), QRect(14, 10 + ZyDialogTitleBar::kHeight + 4, 200, 100));
            EXPECT_EQ(box->size(), QSize(228, 10 + ZyDialogTitleBar::kHeight + 4 + 100 + 4 + 10));
            EXPECT_EQ(box->decoration().fill, QColor(200, 0, 0));
        } else {
            // Without a header, both paddings and the decoration are passed over: the content
            // starts at the box's corner, and fill and radius are the defaults.
            EXPECT_EQ(content->geometry(), QRect(QPoint(0, 0), QSize(200, 100)));
            EXPECT_EQ(box->decoration().fill, ZyContextExtensions::backgroundColor());
            EXPECT_EQ(box->decoration().radius, 10);
        }
        closeZyDialog(content);
        awaitTask(std::move(shown));
    }
}

TEST(ZyDialog, ContentIsClippedToTheCornersOfItsBox)
{
    DialogTestWindow window;
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header);
        ZyDialogOptions options;
        options.showHeader = header;
        auto *content = new FixedContent({300, 200});
        // The content fills its whole rectangle with red. In the bare box that includes the
        // corners, so red is missing there only if the box cuts it off.
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, QColor(255, 0, 0));
        content->setPalette(palette);
        // A control with its own effect does not undo the clip.
        auto *dimmed = new QWidget(content);
        dimmed->setGeometry(100, 100, 20, 20);
        dimmed->setGraphicsEffect(new QGraphicsOpacityEffect(dimmed));
        QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content, options);
        ZyDialogRoute *route = window.settledTop();
        for (const qreal scale : {1.0, 2.0}) {
            const QImage picture = paintedAlone(*route, scale);
            const QRect box = route->frame()->geometry();
            // With the bare box's radius of 10, the pixel 1 in from both edges is about 12 from
            // the arc's centre and so outside the curve. The second sample, 20 in, is past the
            // curve and also above the 8 left free below titled content. Both are multiplied by
            // scale to become image pixels.
            const QPoint inside = box.bottomLeft() + QPoint(1, -1);
            EXPECT_NE(picture.pixelColor(inside * scale), QColor(255, 0, 0)) << scale;
            EXPECT_EQ(picture.pixelColor((box.bottomLeft() + QPoint(20, -20)) * scale), QColor(255, 0, 0)) << scale;
        }
        closeZyDialog(content);
        awaitTask(std::move(shown));
    }
}

TEST(ZyDialog, BarrierAndBoxArePaintedInTheirColoursWithRoundedCorners)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        useDarkAppearance(dark);
        // Created after the appearance is set, then shared by the titled and the bare box.
        DialogTestWindow window;
        for (const bool header : {true, false}) {
            ZyDialogOptions options;
            options.showHeader = header;
            auto *content = new FixedContent({300, 200});
            QCoro::Task<std::optional<QVariant>> shown = showZyDialog(window.get(), content, options);
            ZyDialogRoute *route = window.settledTop();
            EXPECT_EQ(route->barrierColor(), ZyContextExtensions::barrierColor(window.get()));
            const QImage picture = paintedAlone(*route);
            const QColor barrier = picture.pixelColor(2, 2);
            const QColor expected = ZyContextExtensions::barrierColor(window.get());
            // Painting in 8 bits rounds the alpha of a translucent barrier, so it is compared with
            // a margin. rgb() leaves the alpha out, which lets the colour itself be compared
            // exactly.
            EXPECT_NEAR(barrier.alphaF(), expected.alphaF(), 0.01);
            EXPECT_EQ(barrier.rgb(), expected.rgb());
            const QRect box = route->frame()->geometry();
            EXPECT_EQ(picture.pixelColor(box.center()), ZyContextExtensions::backgroundColor());
            // A corner pixel lies outside the rounded box and shows the barrier.
            EXPECT_EQ(picture.pixelColor(box.bottomLeft()), barrier);
            EXPECT_EQ(picture.pixelColor(box.topRight()), barrier);
            closeZyDialog(content);
            awaitTask(std::move(shown));
        }
    }
}

} // namespace
