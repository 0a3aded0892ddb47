// The buttons and tap wrappers, each in its states: at rest, hovered, held,
// focused from the keyboard and without an action.
#include "gallery.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/enhanced_button.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_ink_well.h"
#include "widgets/zy_number_input.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_toolbar_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The first four are looks of a control that has an action. Disabled is different in kind: it is
// reached by building the control without one, see actionFor().
enum class Shown { rest, hovered, pressed, focused, disabled };

// The order is the order of the cells in a row. Disabled must stay last, because rows without that
// state are made by cutting off the final entry.
const QList<QPair<QString, Shown>> kStates = {{QStringLiteral("normal"), Shown::rest},
                                              {QStringLiteral("hover"), Shown::hovered},
                                              {QStringLiteral("pressed"), Shown::pressed},
                                              {QStringLiteral("focus"), Shown::focused},
                                              {QStringLiteral("disabled"), Shown::disabled}};

// Forces a look through the surface's preview calls, so no mouse or keyboard focus is needed. The
// surface has to be valid for hovered, pressed and focused; for the other two it is not touched.
void show(ZyTapSurface *surface, Shown state)
{
    switch (state) {
    case Shown::hovered:
        surface->showHoveredForPreview();
        break;
    case Shown::pressed:
        surface->showPressedForPreview();
        break;
    case Shown::focused:
        surface->showFocusedForPreview();
        break;
    // Nothing to force: rest is how a control is built, and disabled already follows from its
    // empty action. Both are named instead of using a default, so a compiler can warn when a new
    // state is not handled.
    case Shown::rest:
    case Shown::disabled:
        break;
    }
}

std::function<void()> actionFor(Shown state)
{
    // An empty std::function tests as false, which is how a control can tell that it has no
    // action.
    if (state == Shown::disabled)
        return {};
    // Does nothing when called but is not empty, so the control counts as having an action.
    return [] {};
}

// One row of a control in every state; `build` makes it with or without an
// action and returns the widget to place and the surface to put in a state.
QWidget *statesRow(const std::function<QPair<QWidget *, ZyTapSurface *>(std::function<void()>)> &build,
                   const QList<QPair<QString, Shown>> &states = kStates)
{
    QList<QPair<QString, QWidget *>> cells;
    for (const auto &[caption, state] : states) {
        // build runs once per state, so it must return a new widget each time; a widget can have
        // only one parent and could not stand in two cells. The surface may be the widget itself
        // or a part inside it.
        const auto [widget, surface] = build(actionFor(state));
        show(surface, state);
        cells.append({caption, widget});
    }
    return galleryRow(cells);
}

// For controls that are their own tap surface. The one pointer is converted to both bases, so this
// compiles only for a Control that derives from QWidget and from ZyTapSurface.
template<class Control> QPair<QWidget *, ZyTapSurface *> same(Control *control)
{
    return {control, control};
}

// A label in the colours of the control that holds it.
QLabel *plainLabel(const QString &content, int pixelSize = 0, int weight = 0)
{
    auto *label = new QLabel(content);
    // A size or weight of 0 means leave it as it is. With both at 0 no font is set at all, and the
    // label simply follows the one it inherits.
    if (pixelSize > 0 || weight > 0) {
        // font() gives a copy, so the changes have no effect until setFont() below.
        QFont font = label->font();
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        if (weight > 0)
            font.setWeight(QFont::Weight(weight));
        label->setFont(font);
    }
    return label;
}

// A row of an icon and a text, the usual label of a text button.
QWidget *iconAndText(AppIcon icon, const QString &content)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new ZyIconView(icon, 18));
    layout->addWidget(new QLabel(content));
    return row;
}

// A card of the theme around a sample, as the controls sit on pages.
QWidget *onPlainCard(QWidget *content, int width = 0)
{
    auto *card = new QWidget;
    // Without this a plain child QWidget does not paint its palette's Window colour, and the card
    // would not be visible.
    card->setAutoFillBackground(true);
    QPalette palette = card->palette();
    // The colour is taken from the theme once, when the card is built; nothing here updates it
    // afterwards.
    palette.setColor(QPalette::Window, AppTheme::instance().installed().card);
    card->setPalette(palette);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(content);
    // A width of 0 leaves the card at its natural size. A fixed width includes the margins: 320
    // leaves 320 - 2 * 12 = 296 for the content.
    if (width > 0)
        card->setFixedWidth(width);
    return card;
}

const GalleryRegistration textButtons(
    QStringLiteral("buttons"),
    QStringLiteral("ZyTextButton: default, common, "
                   "primary, filled"),
    [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // No style is passed here, so this row shows the button's defaults; the three rows below
        // each hand over one of the styles of AppButtonStyle. The label is made inside the lambda
        // because every cell needs its own.
        layout->addWidget(statesRow([](std::function<void()> action) {
            return same(new ZyTextButton(new QLabel(QStringLiteral("编辑")), std::move(action)));
        }));
        layout->addWidget(statesRow([](std::function<void()> action) {
            // The style is fetched from AppButtonStyle while the sample is being built, not when
            // this constant is initialised.
            return same(new ZyTextButton(iconAndText(AppIcon::add, QStringLiteral("添加账户")), std::move(action),
                                         {{}, AppButtonStyle::instance().commonBackground(), 30, 0}));
        }));
        layout->addWidget(statesRow([](std::function<void()> action) {
            return same(new ZyTextButton(new QLabel(QStringLiteral("保存")), std::move(action),
                                         {{}, AppButtonStyle::instance().primary(), 30, 80}));
        }));
        layout->addWidget(statesRow([](std::function<void()> action) {
            return same(new ZyTextButton(new QLabel(QStringLiteral("立即同步")), std::move(action),
                                         {{}, AppButtonStyle::instance().primaryBackground(), 36, 0}));
        }));
        return column;
    });

const GalleryRegistration
    iconButtons(QStringLiteral("buttons"), QStringLiteral("ZyIconButton, ZyBackButton, ZyCircleButton 32/36/40"), [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(statesRow(
            [](std::function<void()> action) { return same(new ZyIconButton(AppIcon::edit, std::move(action))); }));
        // The iterator pair copies kStates without its last entry, so this row runs from normal to
        // focus and has no disabled cell.
        layout->addWidget(
            statesRow([](std::function<void()> action) { return same(new ZyBackButton(std::move(action))); },
                      {kStates.begin(), kStates.end() - 1}));
        layout->addWidget(statesRow([](std::function<void()> action) {
            return same(new ZyCircleButton(AppIcon::close, 36, std::move(action)));
        }));
        // Compares sizes, not states, so it goes straight to galleryRow() with three buttons at
        // rest that all have an action.
        layout->addWidget(galleryRow({{QStringLiteral("32"), new ZyCircleButton(AppIcon::close, 32, [] {})},
                                      {QStringLiteral("36"), new ZyCircleButton(AppIcon::close, 36, [] {})},
                                      {QStringLiteral("40"), new ZyCircleButton(AppIcon::close, 40, [] {})}}));
        return column;
    });

const GalleryRegistration
    cupertino(QStringLiteral("buttons"), QStringLiteral("ZyCupertinoButton: filled, plain; ZyConfirmButton"), [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(statesRow([](std::function<void()> action) {
            // Filled comes from giving a colour. The next row passes no options and so shows the
            // plain form.
            ZyCupertinoButton::Options look;
            look.color = ZyContextExtensions::tintColor(nullptr);
            look.padding = QMargins(20, 0, 20, 0);
            return same(new ZyCupertinoButton(new QLabel(QStringLiteral("确定")), std::move(action), look));
        }));
        layout->addWidget(statesRow([](std::function<void()> action) {
            return same(new ZyCupertinoButton(new QLabel(QStringLiteral("了解更多")), std::move(action)));
        }));
        layout->addWidget(statesRow([](std::function<void()> action) {
            auto *confirm = new ZyConfirmButton(QStringLiteral("保存"), std::move(action), {{}, {}, 180});
            // The confirm button is a wrapper and not a tap surface itself: the whole widget goes
            // into the cell, while the state is put on the button inside it. same() does not fit
            // here.
            return QPair<QWidget *, ZyTapSurface *>(confirm, confirm->button());
        }));
        // On a page it fills the row; in a dialog it is 20 narrower.
        auto *page = new ZyConfirmButton(QStringLiteral("确定"), [] {});
        ZyConfirmButton::Options inDialog;
        inDialog.inDialog = true;
        auto *dialog = new ZyConfirmButton(
            QStringLiteral("确定"), [] {}, inDialog);
        // Both stand on cards of the same width, so a difference between the two buttons comes
        // from inDialog alone.
        layout->addWidget(galleryRow({{QStringLiteral("on a page, 320 row"), onPlainCard(page, 320)},
                                      {QStringLiteral("in a dialog, 320 row"), onPlainCard(dialog, 320)}}));
        return column;
    });

const GalleryRegistration
    floating(QStringLiteral("buttons"), QStringLiteral("ZyFloatingActionButton, ZyBottomActionButton"), [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // As with the back button, the disabled state is left out by dropping the last entry of
        // kStates.
        layout->addWidget(statesRow(
            [](std::function<void()> action) {
                return same(new ZyFloatingActionButton(AppIcon::add, std::move(action)));
            },
            {kStates.begin(), kStates.end() - 1}));
        layout->addWidget(statesRow([](std::function<void()> action) {
            return same(new ZyBottomActionButton(AppIcon::deleteOutline, QStringLiteral("删除"), std::move(action)));
        }));
        // Three buttons side by side with texts of different lengths, to show how they share a
        // row. Only the last one passes options, which turn it red.
        auto *bar = new QWidget;
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(0, 0, 0, 0);
        barLayout->setSpacing(12);
        barLayout->addWidget(new ZyBottomActionButton(AppIcon::swapHoriz, QStringLiteral("移动"), [] {}));
        barLayout->addWidget(new ZyBottomActionButton(AppIcon::contentCopy, QStringLiteral("复制到其他账本"), [] {}));
        barLayout->addWidget(new ZyBottomActionButton(AppIcon::deleteOutline, QStringLiteral("删除"), [] {},
                                                      {{40, 30}, AppTheme::googleRed()}));
        layout->addWidget(onPlainCard(bar));
        return column;
    });

// A title bar strip: the bar colour of the theme, or the tint when the bar
// is coloured.
QWidget *titleBar(bool coloured)
{
    // The bar is a plain widget filled through its palette, so it needs autoFillBackground just as
    // the card does.
    auto *bar = new QWidget;
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window,
                     coloured ? AppTheme::instance().tintColor() : AppTheme::instance().installed().appBarBackground);
    bar->setPalette(palette);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    layout->addWidget(new ZyBackButton([] {}));
    auto *title = plainLabel(QStringLiteral("主题市场"), 17, 600);
    layout->addWidget(title);
    // Takes up the spare width, which keeps the back button and title on the left and moves the
    // actions to the right end.
    layout->addStretch();
    layout->addWidget(new ZyAppbarTextButton(new QLabel(QStringLiteral("管理")), [] {}));
    layout->addWidget(new ZyAppbarIconButton(AppIcon::search, [] {}));
    // fromRgba() reads the number as alpha, red, green, blue, so the leading FF makes this colour
    // opaque. Note that this control takes its action first, before the image, unlike the other
    // icon buttons here.
    layout->addWidget(new ZyAppbarColorfulIconButton([] {}, QStringLiteral("assets/images/fav.png"),
                                                     QColor::fromRgba(0xFFFF9800), QStringLiteral("我的收藏")));
    layout->addWidget(new ZyAppbarColorfulIconButton([] {}, QStringLiteral("assets/images/share.png"),
                                                     AppTheme::googleGreen(), QStringLiteral("我的分享")));
    // Fixed, since the stretch needs more width than the contents take to have something to fill.
    bar->setFixedWidth(520);
    return bar;
}

const GalleryRegistration
    appbar(QStringLiteral("buttons"), QStringLiteral("Title bar: back, text, icon (32 box), colourful icons"), [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // The whole bar shows its buttons at rest; the rows below repeat two of its controls in
        // each state.
        layout->addWidget(titleBar(false));
        layout->addWidget(statesRow([](std::function<void()> action) {
            return same(new ZyAppbarIconButton(AppIcon::moreHoriz, std::move(action)));
        }));
        layout->addWidget(statesRow([](std::function<void()> action) {
            return same(new ZyAppbarColorfulIconButton(std::move(action), QStringLiteral("assets/images/fav.png"),
                                                       QColor::fromRgba(0xFFFF9800), QStringLiteral("我的收藏")));
        }));
        return column;
    });

// A picture-like backdrop for the toolbar pills.
class Backdrop : public QWidget
{
public:
    // The layout is installed here, so users of the class add their pills through layout() and
    // need not set one themselves.
    Backdrop()
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Runs from the top left to the bottom right corner. It is built from the current size at
        // each paint, so the colours always span the whole widget.
        QLinearGradient sky(QPointF(0, 0), QPointF(width(), height()));
        sky.setColorAt(0, QColor(0x5B, 0x86, 0xE5));
        sky.setColorAt(1, QColor(0x36, 0xD1, 0xDC));
        // Without a pen the rounded rectangle gets no outline. The pills are child widgets, and Qt
        // paints those after their parent, so they appear on top of the gradient.
        painter.setPen(Qt::NoPen);
        painter.setBrush(sky);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

QWidget *pillIcons(bool withAction, Shown state)
{
    auto *icons = new QWidget;
    auto *layout = new QHBoxLayout(icons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new ZyIconView(AppIcon::favoriteBorder, 20, QColor(Qt::white)));
    layout->addWidget(new ZyIconView(AppIcon::share, 20, QColor(Qt::white)));
    // Both branches are spelled out as std::function, because a lambda and an empty function have
    // no common type for the conditional operator.
    auto *pill = new ZyToolbarPill(icons, withAction ? std::function<void()>([] {}) : std::function<void()>(),
                                   QMargins(12, 8, 12, 8));
    // The pill is only a holder, so the state goes to its tap area. The one sample without an
    // action asks for rest, and show() does not touch the surface in that case.
    show(pill->tapArea(), state);
    return pill;
}

const GalleryRegistration pills(QStringLiteral("buttons"), QStringLiteral("ZyToolbarPill over a picture"), [] {
    auto *backdrop = new Backdrop;
    // Four pills in turn: at rest, focused, a single icon with even margins, and one without an
    // action.
    backdrop->layout()->addWidget(pillIcons(true, Shown::rest));
    backdrop->layout()->addWidget(pillIcons(true, Shown::focused));
    auto *single = new ZyToolbarPill(
        new ZyIconView(AppIcon::close, 20, QColor(Qt::white)), [] {}, QMargins(8, 8, 8, 8));
    backdrop->layout()->addWidget(single);
    backdrop->layout()->addWidget(pillIcons(false, Shown::rest));
    // layout() returns a QLayout, which has no addStretch(). The cast holds only because
    // Backdrop's constructor installs a QHBoxLayout; if that type changes, this line has to change
    // with it.
    static_cast<QHBoxLayout *>(backdrop->layout())->addStretch();
    backdrop->setFixedWidth(520);
    return backdrop;
});

// The look shared by both rows of enhanced buttons. The transform is a function of the states, so
// the scale follows the press: at 0.97 a button 180 wide is drawn 174.6 wide, and in any other
// state the identity leaves it as it is.
EnhancedButtonStyle pressScale()
{
    EnhancedButtonStyle enhanced;
    enhanced.transform = [](ButtonStates states) {
        return states.testFlag(ButtonState::pressed) ? QTransform::fromScale(0.97, 0.97) : QTransform();
    };
    return enhanced;
}

const GalleryRegistration enhanced(
    QStringLiteral("buttons"), QStringLiteral("EnhancedButton: stadium gradient, rounded (pressed shrinks)"), [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // A factory and not a label, since each of the ten buttons takes one of its own.
        const auto label = [] { return plainLabel(QStringLiteral("开始记账"), 16, 600); };
        layout->addWidget(statesRow([label](std::function<void()> action) {
            RaisedButtonStyle style;
            // Shape and elevation are functions of the states as well. The shape ignores them; the
            // elevation drops from 6 to 2 while the button is pressed.
            style.shape = [](ButtonStates) { return ButtonShape::stadium(); };
            style.elevation = [](ButtonStates states) { return states.testFlag(ButtonState::pressed) ? 2.0 : 6.0; };
            EnhancedButtonStyle look = pressScale();
            QLinearGradient fill(0, 0, 1, 0);
            // In this mode the coordinates are fractions of the shape being filled, so 0 to 1
            // spans the full width of the button whatever its size. In the default mode the
            // gradient would end after one pixel.
            fill.setCoordinateMode(QGradient::ObjectMode);
            fill.setColorAt(0, AppTheme::instance().tintColor());
            // The far end is derived from the tint, so the gradient follows the theme's colour.
            fill.setColorAt(1, ColorExt::adjustColorLightness(AppTheme::instance().tintColor(), -0.12));
            look.gradient = fill;
            auto *button = new EnhancedButton(label(), std::move(action), style, look);
            button->setFixedWidth(180);
            return same(button);
        }));
        layout->addWidget(statesRow([label](std::function<void()> action) {
            // Neither gradient nor elevation is set here, which leaves the shape and the shared
            // press scale as the only changes to the defaults.
            RaisedButtonStyle style;
            style.shape = [](ButtonStates) { return ButtonShape::rounded(CornerRadii::circular(8)); };
            auto *button = new EnhancedButton(label(), std::move(action), style, pressScale());
            button->setFixedWidth(180);
            return same(button);
        }));
        return column;
    });

const GalleryRegistration
    wrappers(QStringLiteral("buttons"), QStringLiteral("ZyInkWell, ZyInkResponse, ZyGestureDetector (on a card)"), [] {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // Pads the text, so the tap area that wraps the label is larger than the words. Called
        // once per cell for a new label.
        const auto row = [](const QString &content) {
            auto *label = plainLabel(content);
            label->setContentsMargins(12, 10, 12, 10);
            return label;
        };
        // The three rows put the same kind of label into different wrappers, so what differs
        // between them is the wrapper's own feedback.
        layout->addWidget(onPlainCard(statesRow([row](std::function<void()> action) {
            return same(
                new ZyInkWell(row(QStringLiteral("账单设置")), std::move(action), {CornerRadii::circular(8), {}, {}}));
        })));
        layout->addWidget(onPlainCard(statesRow([row](std::function<void()> action) {
            return same(new ZyInkResponse(row(QStringLiteral("预算设置")), std::move(action)));
        })));
        layout->addWidget(onPlainCard(statesRow([row](std::function<void()> action) {
            return same(new ZyGestureDetector(row(QStringLiteral("分类管理")), std::move(action)));
        })));
        return column;
    });

const GalleryRegistration numbers(QStringLiteral("buttons"), QStringLiteral("ZyNumberInput: whole, rate with unit"),
                                  [] {
                                      // Two sets of options: whole numbers from 1 up, used with a
                                      // step of 1, and a rate with a unit and two decimals, used
                                      // with a step of 0.01.
                                      ZyNumberInput::Options whole;
                                      whole.integral = true;
                                      whole.min = 1;
                                      ZyNumberInput::Options rate;
                                      rate.unit = QStringLiteral("%");
                                      rate.decimals = 2;
                                      // The focused and the pressed input are built ahead of the
                                      // row because their state is put on a part, the value box or
                                      // the plus button, and that takes a pointer to the input.
                                      auto *focused = new ZyNumberInput(
                                          12, [](double) {}, 1, whole);
                                      focused->valueBox()->showFocusedForPreview();
                                      auto *pressed = new ZyNumberInput(
                                          3, [](double) {}, 1, whole);
                                      pressed->plusButton()->showPressedForPreview();
                                      return onPlainCard(galleryRow({{QStringLiteral("whole 1"),
                                                                      new ZyNumberInput(
                                                                          1, [](double) {}, 1, whole)},
                                                                     {QStringLiteral("rate 1.5%"),
                                                                      new ZyNumberInput(
                                                                          1.5, [](double) {}, 0.01, rate)},
                                                                     {QStringLiteral("plus held"), pressed},
                                                                     {QStringLiteral("value focused"), focused}}));
                                  });

// Gives each sample the same width of 360, so the ways of sharing it between cancel and confirm
// can be compared. The caption goes underneath here because these rows are laid out by hand and
// not by galleryRow().
QWidget *actionsSample(const QString &caption, ZyBottomActions *actions)
{
    actions->setFixedWidth(360);
    auto *cell = new QWidget;
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(actions);
    auto *label = plainLabel(caption, 10);
    layout->addWidget(label);
    return cell;
}

const GalleryRegistration bottomActions(QStringLiteral("buttons"), QStringLiteral("ZyBottomActions"), [] {
    auto *grid = new QWidget;
    auto *layout = new QVBoxLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    ZyBottomActions::Options natural;
    natural.cancelText = QStringLiteral("取消");
    natural.onCancel = [] {};
    // A copy, so it must come after the cancel text and action are set; the two samples then
    // differ in expandCancel alone.
    ZyBottomActions::Options expanded = natural;
    expanded.expandCancel = true;
    // Has a cancel text but no onCancel. Together with the empty confirm action below, neither
    // button of that sample has anything to run.
    ZyBottomActions::Options noCancelAction;
    noCancelAction.cancelText = QStringLiteral("取消");
    ZyBottomActions::Options withLeft;
    // The options carry a widget, not a text. A widget has one parent, so withLeft can serve one
    // sample only.
    withLeft.left = plainLabel(QStringLiteral("合计 ¥1,280.00"), 15, 600);
    auto *firstRow = new QWidget;
    auto *first = new QHBoxLayout(firstRow);
    first->setContentsMargins(0, 0, 0, 0);
    first->setSpacing(16);
    first->addWidget(actionsSample(QStringLiteral("cancel at natural width"),
                                   new ZyBottomActions(
                                       QStringLiteral("确定"), [] {}, natural)));
    first->addWidget(actionsSample(QStringLiteral("expandCancel"),
                                   new ZyBottomActions(
                                       QStringLiteral("保存"), [] {}, expanded)));
    auto *secondRow = new QWidget;
    auto *second = new QHBoxLayout(secondRow);
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(16);
    // Made without options: no cancel text is given, and the confirm button stands alone.
    second->addWidget(
        actionsSample(QStringLiteral("confirm only"), new ZyBottomActions(QStringLiteral("完成"), [] {})));
    second->addWidget(actionsSample(QStringLiteral("no actions: disabled"),
                                    new ZyBottomActions(QStringLiteral("确定"), {}, noCancelAction)));
    auto *thirdRow = new QWidget;
    auto *third = new QHBoxLayout(thirdRow);
    third->setContentsMargins(0, 0, 0, 0);
    third->setSpacing(16);
    third->addWidget(actionsSample(QStringLiteral("a view on the left"),
                                   new ZyBottomActions(
                                       QStringLiteral("去支付"), [] {}, withLeft)));
    // This row has one sample where the others have two; the stretch takes the rest, so it lines
    // up with the left column.
    third->addStretch();
    layout->addWidget(firstRow);
    layout->addWidget(secondRow);
    layout->addWidget(thirdRow);
    return grid;
});

} // namespace
