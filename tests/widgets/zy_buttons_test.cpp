/*
 * Drives the button widgets with synthetic mouse, key and hover events and checks the sound,
 * action, cursor, colours and sizes that result. A table of builders lets the two tests common to
 * the family loop over its controls, while the other tests build single widgets for what sets them
 * apart. A recorder that exists before the widget collects sound and action in one list, so their
 * order can be compared. Values that animate are awaited by processing events. The profile and the
 * mouse pointer belong to the whole process, so a test that changes them can affect those that run
 * after it.
 */
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "support/click_sound_recorder.h"
#include "support/manual_timer_source.h"
#include "support/test_environment.h"
#include "widgets/enhanced_button.h"
#include "widgets/responsive_navigator.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_ink_well.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_toolbar_pill.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Delivers a made-up enter event straight to the widget; the three points are its local, window
// and global positions. The real pointer does not move and no leave event follows, so the widget
// goes on believing it is hovered.
void hover(QWidget *widget)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(widget, &enter);
}

// Renders the widget with its children and reads one pixel. The position is used as an index into
// the picture, which equals widget coordinates at a device pixel ratio of one.
QColor pixelAt(QWidget *widget, const QPoint &position)
{
    return widget->grab().toImage().pixelColor(position);
}

// One control of the family, built with or without its action.
struct PressCase
{
    // Labels the failure trace; the test without actions also compares it to leave one control
    // out.
    const char *name;
    // An empty function builds the control without an action. The widget comes back without a
    // parent, so the caller has to own it.
    std::function<QWidget *(std::function<void()>)> build;
    // Where a click lands, from the widget's centre.
    QPoint offset;
};

// The table is built on first use and handed out by reference. One new entry puts a control
// through both looping tests; a composite control also needs its own branch in clickTarget.
const QList<PressCase> &soundedControls()
{
    static const QList<PressCase> cases = {
        {"ZyTextButton",
         [](std::function<void()> action) { return new ZyTextButton(new QLabel(QStringLiteral("编辑")), action); }},
        {"ZyIconButton", [](std::function<void()> action) { return new ZyIconButton(AppIcon::edit, action); }},
        {"ZyCupertinoButton",
         [](std::function<void()> action) {
             return new ZyCupertinoButton(new QLabel(QStringLiteral("确定")), action);
         }},
        {"ZyConfirmButton",
         [](std::function<void()> action) { return new ZyConfirmButton(QStringLiteral("保存"), action); }},
        {"ZyInkWell",
         [](std::function<void()> action) { return new ZyInkWell(new QLabel(QStringLiteral("行")), action); }},
        {"ZyInkResponse",
         [](std::function<void()> action) { return new ZyInkResponse(new QLabel(QStringLiteral("行")), action); }},
        {"ZyBottomActionButton",
         [](std::function<void()> action) {
             return new ZyBottomActionButton(AppIcon::deleteOutline, QStringLiteral("删除"), action);
         }},
        {"ZyAppbarTextButton",
         [](std::function<void()> action) {
             return new ZyAppbarTextButton(new QLabel(QStringLiteral("管理")), action);
         }},
        {"ZyAppbarIconButton",
         [](std::function<void()> action) { return new ZyAppbarIconButton(AppIcon::search, action); }},
        {"ZyAppbarColorfulIconButton",
         [](std::function<void()> action) {
             // The action comes before the picture and its colour here, so the argument order
             // differs from the plain icon buttons.
             return new ZyAppbarColorfulIconButton(action, QStringLiteral("assets/images/fav.png"), Qt::red,
                                                   QStringLiteral("收藏"));
         }},
        {"ZyBackButton", [](std::function<void()> action) { return new ZyBackButton(action); }},
        {"ZyFloatingActionButton",
         [](std::function<void()> action) { return new ZyFloatingActionButton(AppIcon::add, action); }},
        {"ZyToolbarPill",
         [](std::function<void()> action) {
             return new ZyToolbarPill(new QLabel(QStringLiteral("分享")), action, QMargins(8, 8, 8, 8));
         }},
    };
    return cases;
}

// The widget that takes the click: the control itself, or the button or tap
// area inside a composite.
QWidget *clickTarget(QWidget *control)
{
    // QTest delivers a click to the very widget it is given and does not look for a child under
    // the point. A composite therefore has to name its inner button, or the click would miss it.
    if (auto *confirm = qobject_cast<ZyConfirmButton *>(control))
        return confirm->button();
    if (auto *pill = qobject_cast<ZyToolbarPill *>(control))
        return pill->tapArea();
    return control;
}

TEST(ZyButtons, EveryPressStartsTheSoundThenRunsTheAction)
{
    for (const PressCase &control : soundedControls()) {
        SCOPED_TRACE(control.name);
        // Declared before the widget and so destroyed after it, which keeps the reference held by
        // the action valid for as long as the widget lives.
        ClickSoundRecorder recorder;
        std::unique_ptr<QWidget> widget(control.build([&] { recorder.events.append(QStringLiteral("action")); }));
        widget->show();
        QWidget *target = clickTarget(widget.get());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // Comparing the whole list checks order and number at once: an action before the sound, a
        // second sound or a missing action would all fail.
        EXPECT_EQ(recorder.events, QStringList({QStringLiteral("sound"), QStringLiteral("action")}));
        EXPECT_EQ(target->cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST(ZyButtons, WithoutAChosenSoundTheActionRunsAtOnce)
{
    // No recorder: the real sound manager, with no sound selected.
    int actions = 0;
    ZyTextButton button(new QLabel(QStringLiteral("编辑")), [&actions] { ++actions; });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    // The count is read right after the click without waiting, so an action put off until some
    // sound had ended would not be counted yet.
    EXPECT_EQ(actions, 1);
}

TEST(ZyButtons, WithoutAnActionButtonsAreDisabledSilentAndShowTheArrow)
{
    for (const PressCase &control : soundedControls()) {
        const QString name = QString::fromLatin1(control.name);
        // These always run their action or leave the page.
        if (name == QStringLiteral("ZyBackButton"))
            continue;
        SCOPED_TRACE(control.name);
        ClickSoundRecorder recorder;
        // The braces make an empty std::function, which is how the controls learn that they have
        // no action.
        std::unique_ptr<QWidget> widget(control.build({}));
        widget->show();
        QWidget *target = clickTarget(widget.get());
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        // The key is sent straight to the target, so it arrives even though the control refuses
        // the focus. This checks that the key handling itself does nothing.
        QTest::keyClick(target, Qt::Key_Space);
        // Counts both attempts, the click and the key, so a sound from either one would show.
        EXPECT_EQ(recorder.sounds(), 0);
        EXPECT_EQ(target->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(target->focusPolicy(), Qt::NoFocus);
    }

    // Buttons grey out; wrappers and floating controls just ignore taps.
    ZyTextButton text(new QLabel(QStringLiteral("编辑")));
    EXPECT_FALSE(text.isEnabled());
    // The label colour is looked up through the button itself, because the colour depends on the
    // theme of the place where the widget stands.
    EXPECT_EQ(text.foregroundNow(), ZyContextExtensions::color38(&text));
    ZyIconButton icon(AppIcon::edit);
    EXPECT_FALSE(icon.isEnabled());
    EXPECT_EQ(icon.iconColorNow(), ZyContextExtensions::color38(&icon));
    ZyInkWell well(new QLabel(QStringLiteral("行")));
    EXPECT_TRUE(well.isEnabled());
    // The ink well stays enabled in Qt's sense and refuses through its own state. Code that wants
    // to know whether a tap will do something has to ask reacts(), not isEnabled().
    EXPECT_FALSE(well.reacts());
}

TEST(ZyButtons, CircleButtonTapsNeverPlayTheSound)
{
    ClickSoundRecorder recorder;
    int taps = 0;
    ZyCircleButton button(AppIcon::close, 36, [&taps] { ++taps; });
    button.show();
    // The 36 given to the constructor is the diameter of the circle; the widget itself is larger
    // by the room for the shadow.
    EXPECT_DOUBLE_EQ(button.circleRect().width(), 36);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.circleRect().center().toPoint());
    QTest::keyClick(&button, Qt::Key_Return);
    // One click and one Return make two taps, and the recorder must still be silent after both.
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(recorder.sounds(), 0);
    // The shadow's room around the circle is no part of the button.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    // The count stays at two: the point (1, 1) lies inside the widget but outside the circle, so
    // hit testing has to use the circle and not the widget's rectangle.
    EXPECT_EQ(taps, 2);

    ZyCircleButton inert(AppIcon::close, 36);
    // Unlike the text and icon buttons, a circle button without an action is not disabled; the
    // arrow cursor is what shows that it is inert.
    EXPECT_TRUE(inert.isEnabled());
    EXPECT_EQ(inert.cursor().shape(), Qt::ArrowCursor);
}

TEST(ZyButtons, KeyboardActivatesButtonsAndFocusShowsARing)
{
    int presses = 0;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new ZyTextButton(new QLabel(QStringLiteral("取消")), [] {});
    auto *button = new ZyTextButton(new QLabel(QStringLiteral("编辑")), [&presses] { ++presses; });
    layout->addWidget(first);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    // Qt gives a widget the focus only while its window is active, so the checks below mean
    // nothing until this succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The window hands its first control the focus, which does not show.
    ASSERT_TRUE(first->hasFocus());
    // Having the focus and showing it are separate states: focus that came with the window draws
    // no ring, focus that came by Tab does.
    EXPECT_FALSE(first->showsFocus());
    // One pixel in from the left and half way down, where the focus ring runs and the label does
    // not reach.
    const QPoint edge(1, button->height() / 2);
    // Taken before Tab so that the ring can be shown to be new; otherwise a button whose edge had
    // that colour at rest would pass too.
    const QColor edgeAtRest = pixelAt(button, edge);

    // Sent to the first button, because Tab moves the focus on from the widget that handles it.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_TRUE(button->showsFocus());
    EXPECT_EQ(pixelAt(button, edge), ZyContextExtensions::foregroundColor(button));
    EXPECT_NE(edgeAtRest, ZyContextExtensions::foregroundColor(button));

    QTest::keyClick(button, Qt::Key_Space);
    // Key_Enter is the key of the number pad, while Key_Return, used for the circle button, is the
    // main one. Space and this key give one press each.
    QTest::keyClick(button, Qt::Key_Enter);
    EXPECT_EQ(presses, 2);
}

TEST(ZyButtons, TextButtonShadesAStyleBackgroundByState)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The ink stands still where the press left it, so the state fill
        // is read without its splash or highlight growing over it.
        ScopedManualTimers timers;
        // The theme of the button's place decides.
        QWidget place;
        // Set on the parent before the button is built, so that the button finds the theme of its
        // place from the start.
        ZyContextExtensions::setPlaceDark(&place, dark);
        ZyButtonStyle style;
        style.restFill = dark ? QColor::fromRgba(0xFF303030) : QColor::fromRgba(0xFFE0E0E0);
        style.padding = QMargins(12, 8, 12, 8);
        // The button belongs to its parent and goes with it at the end of each round; the
        // reference is just a shorter way to write it. The last two options are the least height
        // and the least width.
        ZyTextButton &button = *new ZyTextButton(
            new QLabel(QStringLiteral("保存")), [] {}, {{}, style, 30, 0}, &place);
        // The parent has no layout, so the button has to be given its size by hand before the
        // sample point is worked out from it.
        button.resize(button.sizeHint());
        place.show();
        // The ripple starts at the press in one corner; the far corner shows
        // the plain state fill.
        const QPoint sample(button.width() - 4, button.height() - 4);
        EXPECT_EQ(pixelAt(&button, sample), style.restFill);

        hover(&button);
        // The shift goes up on dark and down on light, so that hovering stands out from the rest
        // fill in both themes.
        const QColor hovered = ColorExt::adjustColorLightness(style.restFill, dark ? 0.12 : -0.065);
        EXPECT_EQ(pixelAt(&button, sample), hovered);
        // Pressed at (3, 3), the corner opposite the sample point, to keep the ripple away from
        // the pixel that is read.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(3, 3));
        // The button is still hovered here, yet the shade is worked out from the rest fill: on
        // light it is -0.025, not -0.065 and -0.025 together. Pressed replaces hovered and does
        // not add to it.
        const QColor pressed = ColorExt::adjustColorLightness(style.restFill, dark ? 0.2 : -0.025);
        EXPECT_EQ(pixelAt(&button, sample), pressed);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(3, 3));

        // Light: held is darker than rest but lighter than hovered; dark: both lighter.
        if (dark) {
            // Compares the expected colours with one another, which guards the order of the shades
            // even if the amounts above are changed.
            EXPECT_GT(ColorExt::lightness(pressed), ColorExt::lightness(hovered));
            EXPECT_GT(ColorExt::lightness(hovered), ColorExt::lightness(style.restFill));
        } else {
            EXPECT_LT(ColorExt::lightness(pressed), ColorExt::lightness(style.restFill));
            EXPECT_LT(ColorExt::lightness(hovered), ColorExt::lightness(pressed));
        }
    }

    // Disabled, the fill fades to half its alpha.
    ZyButtonStyle filled;
    filled.restFill = Qt::blue;
    ZyTextButton disabled(new QLabel(QStringLiteral("保存")), {}, {{}, filled, 30, 0});
    // Half of 255 is 127.5, so 127 and 128 are both right depending on rounding, and the tolerance
    // of one accepts either.
    EXPECT_NEAR(disabled.backgroundNow()->alpha(), 128, 1);

    // Without a style background no state paints a fill of its own.
    ZyTextButton plain(new QLabel(QStringLiteral("编辑")), [] {});
    plain.showPressedForPreview();
    // An empty optional differs from a transparent colour: it says that there is no fill to draw,
    // even while pressed.
    EXPECT_FALSE(plain.backgroundNow().has_value());
}

TEST(ZyButtons, TextButtonKeepsItsMinimumBoxAndHandsItsColourToTheLabel)
{
    auto *label = new QLabel(QStringLiteral("编"));
    // The label pointer is kept so that its palette can be read after the button has taken it
    // over.
    ZyTextButton button(label, [] {}, {{}, std::nullopt, 30, 0});
    EXPECT_GE(button.sizeHint().height(), 30);
    ZyTextButton wide(new QLabel(QStringLiteral("编")), [] {}, {{}, std::nullopt, 44, 120});
    // With 44 and 120 as the minimum height and width, one short character needs less than both,
    // so the hint is exactly the minimum box, width first.
    EXPECT_EQ(wide.sizeHint(), QSize(120, 44));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), AppTheme::instance().installed().textButtonText);
}

TEST(ZyButtons, CupertinoButtonDimsWhileHeldAndFillsGreyWhenDisabled)
{
    ZyCupertinoButton::Options look;
    look.color = Qt::blue;
    ZyCupertinoButton button(
        new QLabel(QStringLiteral("确定")), [] {}, look);
    button.show();
    EXPECT_EQ(button.fillNow(), QColor(Qt::blue));
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    // The opacity moves by animation, so the test lets events run until the held value is reached;
    // reading it right after the press would catch it on its way.
    EXPECT_TRUE(processEventsUntil([&] { return button.opacityNow() <= ZyCupertinoButton::kPressedOpacity; }));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_TRUE(processEventsUntil([&] { return button.opacityNow() >= 1; }));
    EXPECT_GE(button.height(), ZyCupertinoButton::kMinimumSize);

    for (const bool dark : {false, true}) {
        QWidget window;
        ZyContextExtensions::setPlaceDark(&window, dark);
        // The same blue look is passed in, so the grey below proves that the disabled fill
        // replaces a colour the caller chose.
        auto *disabled = new ZyCupertinoButton(new QLabel(QStringLiteral("确定")), {}, look, &window);
        window.show();
        EXPECT_FALSE(disabled->isEnabled());
        // The leading byte is the alpha: 0x2D is 45 of 255, about 0.18, on dark, and 0x14 is 20 of
        // 255, about 0.08, on light.
        const QColor expected = QColor::fromRgba(dark ? 0x2D767680 : 0x14747480);
        EXPECT_EQ(disabled->fillNow(), expected);
        // The grey lies over the window's own ground.
        const QColor ground = window.palette().color(QPalette::Window);
        // Three pixels in from the left edge the fill is seen without the label's text.
        const QColor shown = pixelAt(disabled, QPoint(3, disabled->height() / 2));
        const double alpha = expected.alphaF();
        // Ordinary blending of a translucent colour over an opaque one. On a ground with red 255
        // the light case gives 255 * 0.92 + 116 * 0.08, about 244. One step is allowed for
        // rounding.
        EXPECT_NEAR(shown.red(), ground.red() * (1 - alpha) + expected.red() * alpha, 1);
        EXPECT_NEAR(shown.blue(), ground.blue() * (1 - alpha) + expected.blue() * alpha, 1);
    }
}

TEST(ZyButtons, ConfirmButtonFillsTheRowLessTwentyInADialog)
{
    // Places the button in a row of 400 without margins, so the width returned shows just what the
    // button itself takes off. The container owns the button from addWidget on.
    const auto widthIn = [](QWidget &container, ZyConfirmButton *confirm) {
        auto *layout = new QVBoxLayout(&container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(confirm);
        container.resize(400, 100);
        container.show();
        // Pending layout work has to run before the width is read.
        QApplication::processEvents();
        return confirm->button()->width();
    };
    ResponsiveNavigatorScope dialogRoute(nullptr, {.routeIsDialog = true});
    // The button finds the dialog scope among its parents and leaves twenty points free: 400 - 20
    // = 380.
    EXPECT_EQ(widthIn(dialogRoute, new ZyConfirmButton(QStringLiteral("确定"), [] {})), 380);

    ResponsiveNavigatorScope pageRoute(nullptr);
    EXPECT_EQ(widthIn(pageRoute, new ZyConfirmButton(QStringLiteral("确定"), [] {})), 400);

    QWidget outsideAnyScope;
    // Without a scope above it the button behaves as on a page and takes the full width.
    EXPECT_EQ(widthIn(outsideAnyScope, new ZyConfirmButton(QStringLiteral("确定"), [] {})), 400);

    QWidget told;
    ZyConfirmButton::Options inDialog;
    // The option stands in for a scope, for a caller that knows it is in a dialog.
    inDialog.inDialog = true;
    EXPECT_EQ(widthIn(told,
                      new ZyConfirmButton(
                          QStringLiteral("确定"), [] {}, inDialog)),
              380);

    QWidget fixed;
    ZyConfirmButton::Options narrow;
    narrow.width = 200;
    narrow.inDialog = true;
    // A width given by the caller wins over the dialog rule: the result is 200, neither 380 nor
    // 180.
    EXPECT_EQ(widthIn(fixed,
                      new ZyConfirmButton(
                          QStringLiteral("确定"), [] {}, narrow)),
              200);
}

TEST(ZyButtons, ConfirmLabelReadsOnItsFill)
{
    ZyConfirmButton::Options pale;
    pale.color = QColor::fromRgba(0xFFF5F5F5);
    ZyConfirmButton onPale(
        QStringLiteral("确定"), [] {}, pale);
    // The active group is named explicitly because the button is not shown, so the result does not
    // depend on whether its window is active.
    EXPECT_EQ(onPale.label()->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
    ZyConfirmButton onTint(QStringLiteral("确定"), [] {});
    EXPECT_EQ(onTint.button()->fillNow(), AppTheme::instance().tintColor());
    // The text colour follows from the fill: black on the near-white fill above, white on the tint
    // used when no colour is given.
    EXPECT_EQ(onTint.label()->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::white));
}

TEST(ZyButtons, AppbarIconButtonIsItsSizePlusTwelveSquare)
{
    ZyAppbarIconButton standard(AppIcon::search, [] {});
    EXPECT_EQ(standard.size(), QSize(32, 32));
    // Both numbers fit a size of 20: the box is 20 + 12 = 32 and the ink radius 0.8 * 20 = 16. The
    // icon size of 24 is a separate option.
    EXPECT_DOUBLE_EQ(standard.inkRadius(), 16);
    EXPECT_DOUBLE_EQ(standard.options().iconSize, 24);
    ZyAppbarIconButton::Options large;
    large.size = 24;
    ZyAppbarIconButton sized(
        AppIcon::search, [] {}, large);
    EXPECT_EQ(sized.size(), QSize(36, 36));
    // The box grows by a fixed twelve but the ink in proportion: 24 + 12 = 36 against 0.8 * 24 =
    // 19.2.
    EXPECT_DOUBLE_EQ(sized.inkRadius(), 0.8 * 24);
}

TEST(ZyButtons, TitleBarButtonsTakeTheTitleColourOnDarkAndColouredBars)
{
    ZyAppbarIconButton icon(AppIcon::search, [] {});
    ZyAppbarTextButton text(new QLabel(QStringLiteral("管理")), [] {});
    ZyAppbarColorfulIconButton colourful([] {}, QStringLiteral("assets/images/fav.png"), Qt::red,
                                         QStringLiteral("收藏"));
    EXPECT_EQ(icon.iconColorNow(), ZyIconButton::defaultIconColor(&icon));
    EXPECT_EQ(text.foregroundNow(), ZyContextExtensions::foregroundColor(&text));
    EXPECT_EQ(colourful.pictureColor(), QColor(Qt::red));

    // A local copy is changed and then set back as a whole; changing the copy alone reaches no
    // widget.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.app_setting.appBarColor = true;
    profile.app_setting.appBarBrightness = Brightness::dark;
    DataCenter::instance().profile().set(profile);
    // The buttons were built before the profile changed, so they have to follow it while they live
    // and not keep the colour they started with.
    EXPECT_EQ(icon.iconColorNow(), QColor(Qt::white));
    EXPECT_EQ(colourful.pictureColor(), QColor(Qt::white));
    QColor caption = Qt::white;
    // 153 is 60 % of 255, so the caption is a fainter white than the picture.
    caption.setAlpha(153);
    EXPECT_EQ(colourful.captionColor(), caption);

    // The picture is drawn in its colour, crisp at twice the resolution.
    profile.app_setting.appBarColor = false;
    // The brightness is still dark here, so the red below shows that dark alone does not turn the
    // picture white while the bar colour is off.
    DataCenter::instance().profile().set(profile);
    colourful.show();
    EXPECT_GE(colourful.width(), 55);
    EXPECT_GE(colourful.height(), 48);
    const QImage picture = colourful.grab().toImage();
    const QWidget *content = colourful.child();
    // Worked out from the child's place inside the button, since the button may be wider than its
    // content: the middle across and 13 down from the child's top.
    const QPoint heart = content->geometry().topLeft() + QPoint(content->width() / 2, 13);
    EXPECT_EQ(picture.pixelColor(heart), QColor(Qt::red));
}

TEST(ZyButtons, BackButtonLeavesItsDialogWithoutAnAction)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    auto *back = new ZyBackButton;
    layout->addWidget(back);
    dialog.show();
    // The spy has to be connected before the click, because it records just the signals sent after
    // it was made.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    EXPECT_EQ(rejected.count(), 1);

    int own = 0;
    // With an action of its own the button runs that instead; no dialog surrounds it here.
    ZyBackButton withAction([&own] { ++own; });
    withAction.show();
    QTest::mouseClick(&withAction, Qt::LeftButton, {}, withAction.rect().center());
    EXPECT_EQ(own, 1);
}

TEST(ZyPopRoute, ClosesTheDialogElseRunsTheFallback)
{
    QDialog dialog;
    auto *inside = new QWidget(&dialog);
    dialog.show();
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    int fallbacks = 0;
    zyPopRoute(inside, [&fallbacks] { ++fallbacks; });
    EXPECT_EQ(rejected.count(), 1);
    // The two ways out exclude each other: once a dialog has been closed the fallback must not run
    // as well.
    EXPECT_EQ(fallbacks, 0);

    QWidget page;
    zyPopRoute(&page, [&fallbacks] { ++fallbacks; });
    EXPECT_EQ(fallbacks, 1);
    // Nothing to close and no fallback: it only notes it.
    zyPopRoute(&page);
    // Passes if it returns at all: a null widget without a fallback is accepted input.
    zyPopRoute(nullptr);
}

TEST(ZyButtons, ToolbarPillWithoutActionStillKeepsTapsFromBehind)
{
    int behind = 0;
    auto *pill = new ZyToolbarPill(new QLabel(QStringLiteral("分享")), {}, QMargins(8, 8, 8, 8));
    // The pill lies inside the detector, and Qt passes a mouse event that a child ignores on to
    // its parent. A pill that merely ignored the tap would therefore set off the backdrop.
    ZyGestureDetector backdrop(pill, [&behind] { ++behind; });
    backdrop.show();
    ZyGestureDetector *area = pill->tapArea();
    EXPECT_TRUE(area->isInert());
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    EXPECT_EQ(behind, 0);
    // The tap area has the size of the painted pill, so there is no strip at the edge that lets
    // taps through.
    EXPECT_EQ(pill->pillRect().size(), QSizeF(area->size()));
}

TEST(EnhancedButton, DecorationFollowsTheStyleOfTheCurrentStates)
{
    RaisedButtonStyle style;
    // Several states can hold at once, so the order of the tests is the precedence: a button both
    // hovered and pressed becomes a circle.
    style.shape = [](ButtonStates states) {
        if (states.testFlag(ButtonState::pressed))
            return ButtonShape::circle();
        if (states.testFlag(ButtonState::hovered))
            return ButtonShape::rounded({2, 4, 6, 8});
        return ButtonShape::stadium();
    };
    style.elevation = [](ButtonStates states) { return states.testFlag(ButtonState::pressed) ? 0.0 : 9.0; };
    style.shadowColor = [](ButtonStates) { return std::optional<QColor>(Qt::red); };
    style.backgroundColor = [](ButtonStates states) {
        return std::optional<QColor>(states.testFlag(ButtonState::hovered) ? Qt::green : Qt::blue);
    };
    EnhancedButtonStyle enhanced;
    enhanced.transform = [](ButtonStates states) {
        return states.testFlag(ButtonState::pressed) ? QTransform::fromScale(0.9, 0.9) : QTransform();
    };
    enhanced.duration = [](ButtonStates) { return 40; };
    ClickSoundRecorder recorder;
    int presses = 0;
    EnhancedButton button(
        new QLabel(QStringLiteral("开始")), [&presses] { ++presses; }, style, enhanced);

    const EnhancedButton::Decoration rest = button.decorationFor({});
    // A stadium is expressed as corners with a radius of 1000 and not as a kind of its own size.
    EXPECT_EQ(rest.radii, CornerRadii::circular(1000));
    EXPECT_EQ(rest.fill, QColor(Qt::blue));
    QColor shadow = Qt::red;
    shadow.setAlpha(80);
    EXPECT_EQ(rest.shadow.color, shadow);
    // Both shadow measures come from the elevation of 9: the offset is 9 / 1.8 = 5 and the blur 9
    // * 1.5 = 13.5.
    EXPECT_DOUBLE_EQ(rest.shadow.offset.y(), 9 / 1.8);
    EXPECT_DOUBLE_EQ(rest.shadow.blurRadius, 9 * 1.5);
    const EnhancedButton::Decoration hovered = button.decorationFor(ButtonState::hovered);
    EXPECT_EQ(hovered.radii, CornerRadii({2, 4, 6, 8}));
    EXPECT_EQ(hovered.fill, QColor(Qt::green));
    const EnhancedButton::Decoration pressed = button.decorationFor(ButtonState::pressed);
    EXPECT_EQ(pressed.kind, ButtonShape::Kind::circle);
    // The style still names red as the shadow colour; it is the elevation of 0 that removes the
    // shadow.
    EXPECT_FALSE(pressed.shadow.isVisible());
    EXPECT_EQ(pressed.transform, QTransform::fromScale(0.9, 0.9));

    QWidget row;
    auto *layout = new QVBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    button.setParent(&row);
    layout->addWidget(&button);
    row.resize(300, 120);
    // The pointer stays clear of the row: a test before may have left it
    // where the row opens, and a row opened under it is hovered at once.
    QCursor::setPos(5000, 5000);
    row.show();
    QApplication::processEvents();
    // The row is 120 high but the box keeps its fixed height, so presses below aim at the box's
    // centre.
    EXPECT_DOUBLE_EQ(button.boxRect().height(), EnhancedButton::kHeight);
    EXPECT_EQ(button.width(), 300);

    QTest::mousePress(&button, Qt::LeftButton, {}, button.boxRect().center().toPoint());
    // Compares the full set of states, so a hover picked up from the real pointer would fail here.
    EXPECT_EQ(button.states(), ButtonStates(ButtonState::pressed));
    EXPECT_TRUE(button.isAnimating());
    // The transform is reached by animation; the final value may be compared only after it has
    // ended.
    EXPECT_TRUE(processEventsUntil([&] { return !button.isAnimating(); }));
    EXPECT_EQ(button.decorationNow().transform, QTransform::fromScale(0.9, 0.9));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.boxRect().center().toPoint());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(recorder.sounds(), 0);
    // The button lives on the stack and is destroyed after the row. It has to leave the row first,
    // or the row would delete it as its child.
    button.setParent(nullptr);
}

TEST(EnhancedButton, StandardLookWithoutAStyleAndDisabledWithoutAnAction)
{
    EnhancedButton button(new QLabel(QStringLiteral("开始")), [] {});
    const EnhancedButton::Decoration rest = button.decorationFor({});
    EXPECT_EQ(rest.fill, AppTheme::instance().installed().schemePrimary);
    QColor shadow = AppTheme::instance().installed().shadow;
    shadow.setAlpha(80);
    EXPECT_EQ(rest.shadow.color, shadow);
    // Checked by asking for the disabled look, although this button is enabled: decorationFor
    // answers for the states passed in, not for the current ones.
    EXPECT_FALSE(button.decorationFor(ButtonState::disabled).shadow.isVisible());
    // Any other shape is a plain rectangle.
    RaisedButtonStyle square;
    square.shape = [](ButtonStates) { return ButtonShape::rectangle(); };
    EnhancedButton plain(
        new QLabel(QStringLiteral("开始")), [] {}, square);
    EXPECT_EQ(plain.decorationFor({}).kind, ButtonShape::Kind::rectangle);
    EXPECT_TRUE(plain.decorationFor({}).radii.isZero());

    EnhancedButton disabled(new QLabel(QStringLiteral("开始")), {});
    EXPECT_FALSE(disabled.isEnabled());
    // Disabled comes from the empty action alone, and it is the only state set.
    EXPECT_EQ(disabled.states(), ButtonStates(ButtonState::disabled));
}

} // namespace
