/*
 * Builds the contents of the ready-made dialogs: a confirmation with an optional countdown, a
 * notice, a confirmation with a tick box, a sheet of choices, a panel holding a view at its
 * bottom, and a yes/no setting. Each constructor assembles its whole widget tree, and the small
 * functions at the top give the texts a common look. Control leaves through closeZyDialog, which
 * the button callbacks call with the answer, or with none when the user backs out. Later changes
 * go through members kept from construction, so the handlers rely on the constructor having filled
 * them. The countdown choice also outlives its dialog, in KeyValueStore.
 */
#include "widgets/dialogs/standard_dialog_views.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/translation_service.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/decorated_box.h"
#include "widgets/dialogs/arrow_focus_walk.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The large and the medium title styles of the dialogs' texts.
constexpr int kDialogTitleSize = 20;
constexpr int kMessageSize = 16;
constexpr int kDialogTitleRowHeight = 56;

// A dialog's title in the large style, on a row of at least 56.
QLabel *largeTitle(const QString &title, Qt::Alignment alignment)
{
    QLabel *heading = PageKit::text(title,
                                    PageKit::TextLook {.size = double(kDialogTitleSize),
                                                       .weight = QFont::Medium,
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = alignment,
                                                       .wrap = true});
    heading->setObjectName(QStringLiteral("DialogTitle"));
    // A minimum and not a fixed height, because the title wraps: a short one fills the row, a long
    // one may make it taller.
    heading->setMinimumHeight(kDialogTitleRowHeight);
    return heading;
}

// A dialog's message in the medium style.
QLabel *messageText(const QString &message, Qt::Alignment alignment)
{
    QLabel *text = PageKit::text(message,
                                 PageKit::TextLook {.size = double(kMessageSize),
                                                    .weight = QFont::Normal,
                                                    .color = ZyContextExtensions::color87,
                                                    .alignment = alignment,
                                                    .wrap = true});
    text->setObjectName(QStringLiteral("DialogMessage"));
    return text;
}

// The message of a confirmation: centred, with 8 all round.
QLabel *centredMessage(const QString &message)
{
    QLabel *text = messageText(message, Qt::AlignCenter);
    text->setContentsMargins(8, 8, 8, 8);
    return text;
}

// A picture of the tick box's two states.
class TickIcon : public QWidget
{
public:
    QSize sizeHint() const override { return QSize(16, 16); }

    // Takes the place of QWidget::show() for callers holding a TickIcon, since a name declared
    // here hides the base's. It sets the state and the colour together, so that one repaint covers
    // both.
    void show(bool ticked, const QColor &color)
    {
        ticked_ = ticked;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is invalid until show() has been called once; AlertCheckView does so at the
        // end of its constructor, before any painting.
        AppIcons::paint(painter, QRectF(rect()), ticked_ ? AppIcon::checkBox : AppIcon::checkBoxOutlineBlank, color_,
                        16);
    }

private:
    bool ticked_ = false;
    QColor color_;
};

} // namespace

// Shows a ZyCupertinoSwitch at half its size by painting it. The real switch has no parent and is
// not on screen: it is owned through switch_ and serves as the holder of the value and as the
// source of the picture, hence its empty callback.
HalfSizeSwitch::HalfSizeSwitch(bool value, QWidget *parent)
    : QWidget(parent)
    , switch_(std::make_unique<ZyCupertinoSwitch>(
          AppTheme::instance().tintColor(), [](bool) {}, std::nullopt, value))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Presses pass through to the widget behind, so that the row around the switch gets the tap
    // wherever it lands.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Defined here because deleting the switch through its smart pointer needs the complete
// ZyCupertinoSwitch type, which this file includes.
HalfSizeSwitch::~HalfSizeSwitch() = default;

bool HalfSizeSwitch::value() const
{
    return switch_->value();
}

void HalfSizeSwitch::setValue(bool value)
{
    switch_->setValue(value);
    // The inner switch is not on screen, so a change in it repaints nothing here; this widget has
    // to ask for its own repaint.
    update();
}

void HalfSizeSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The picture is half the switch's size hint and is centred: a hint of 60 by 40 is drawn as 30
    // by 20, which in a widget of 40 by 30 starts at (5, 5).
    const QSizeF drawn = QSizeF(switch_->sizeHint()) / 2;
    // Moving comes before scaling so that the offset counts in this widget's own pixels; after the
    // scaling it would be halved.
    painter.translate((width() - drawn.width()) / 2, (height() - drawn.height()) / 2);
    painter.scale(0.5, 0.5);
    // No layout sizes the parentless switch, so it gets its full size by hand before it is
    // rendered.
    switch_->resize(switch_->sizeHint());
    // DrawChildren without DrawWindowBackground keeps the switch's window background out of the
    // picture, so what lies behind this widget still shows round it.
    switch_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
}

// The answer is true from the confirm button and false from the cancel button. Title, message and
// tip are left out when empty, and the countdown row is there only when the options carry a
// dialogKey, under which the user's choice is stored.
AlertDialogView::AlertDialogView(const QString &title, const QString &message, const AlertDialogOptions &options,
                                 QWidget *parent)
    : QWidget(parent)
    , options_(options)
{
    setObjectName(QStringLiteral("AlertDialogView"));
    if (!options_.dialogKey.isEmpty()) {
        const KeyValueStore::Json stored = KeyValueStore::instance().read(options_.dialogKey);
        // Anything stored that is not a boolean, a missing entry included, counts as on, so the
        // countdown runs until the user has turned it off.
        countdownOn_ = stored.is_boolean() ? stored.get<bool>() : true;
    }
    auto *body = new QWidget;
    QVBoxLayout *column = bareColumn(body);
    if (!title.isEmpty())
        column->addWidget(largeTitle(title, Qt::AlignCenter));
    if (!message.isEmpty())
        column->addWidget(centredMessage(message));
    if (options_.tipText && !options_.tipText->isEmpty()) {
        const QColor warning
            = ZyContextExtensions::isAppDark() ? ColorExt::withSafeOpacity(Qt::white, 0.7) : AppTheme::googleRed();
        QLabel *tip = PageKit::text(
            *options_.tipText,
            PageKit::TextLook {
                .size = 12, .weight = QFont::Normal, .color = warning, .alignment = Qt::AlignCenter, .wrap = true});
        tip->setObjectName(QStringLiteral("DialogTip"));
        column->addWidget(tip);
    }
    column->addSpacing(20);
    if (!options_.dialogKey.isEmpty()) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 0, 0, 10);
        line->setSpacing(0);
        countdownSwitch_ = new HalfSizeSwitch(countdownOn_);
        countdownLabel_ = PageKit::text(countdownText(),
                                        PageKit::TextLook {.size = 12,
                                                           .weight = QFont::Normal,
                                                           .color = ZyContextExtensions::color54,
                                                           .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                           .wrap = true});
        // The look asks for wrapping, which is taken back here: the label keeps to one line and
        // the stretch after it takes up the rest of the row.
        countdownLabel_->setWordWrap(false);
        line->addWidget(countdownSwitch_);
        line->addWidget(countdownLabel_);
        line->addStretch();
        // The whole row is the target, label included; the switch itself lets the mouse through
        // and only shows the state.
        countdownRow_ = new ZyGestureDetector(row, [this] { flipCountdown(); });
        countdownRow_->setObjectName(QStringLiteral("CountdownRow"));
        column->addWidget(countdownRow_);
    }
    // An unset option and an empty one differ: unset gives the translated default, while an empty
    // cancelText stays empty and leaves the cancel button out altogether.
    const QString cancelText = options_.cancelText.value_or(translate(QStringLiteral("取消")));
    const QString okText = options_.okText.value_or(translate(QStringLiteral("确定")));
    QList<QWidget *> buttons;
    if (!cancelText.isEmpty()) {
        cancel_ = greyCancelButton(
            cancelText, [this] { closeZyDialog(this, false); }, 17);
        buttons.append(cancel_);
    }
    // With the countdown turned off the button gets 0 seconds in place of confirmSeconds.
    // countdownOn_ must be settled by now, which is why the store is read at the start of the
    // constructor.
    ok_ = new CountDownButton(
        okText, [this] { closeZyDialog(this, true); }, countdownOn_ ? options_.confirmSeconds : 0);
    ok_->setObjectName(QStringLiteral("DialogConfirmButton"));
    setZyDialogDefaultButton(ok_);
    buttons.append(ok_);
    column->addLayout(buttonRow(buttons, 12));

    bareColumn(this)->addWidget(surfaceCard(body, 20, QMargins(25, 0, 25, 0), QMargins(15, 15, 15, 15)));
}

// The text names what a tap will do, not the present state: while the countdown is on it offers to
// turn it off, and the other way round.
QString AlertDialogView::countdownText() const
{
    return countdownOn_ ? translate(QStringLiteral("关闭倒计时提醒")) : translate(QStringLiteral("恢复倒计时提醒"));
}

// Reached only by a tap on the countdown row, which exists only with a dialogKey, so the key is
// not empty and the switch and label are there.
void AlertDialogView::flipCountdown()
{
    // Flipped first, because the stored value, the switch, the label and the seconds below are all
    // taken from it. With confirmSeconds at 5, a tap while it is on gives the button 0, and the
    // next tap gives it 5 again.
    countdownOn_ = !countdownOn_;
    // Stored at once and not on confirming, so the choice stays even when the dialog is then
    // cancelled. The next dialog with the same key reads it in its constructor.
    KeyValueStore::instance().write(options_.dialogKey, countdownOn_);
    countdownSwitch_->setValue(countdownOn_);
    countdownLabel_->setText(countdownText());
    ok_->setSeconds(countdownOn_ ? options_.confirmSeconds : 0);
}

// A notice with nothing to decide: its confirm button closes it without an answer. The message is
// put in a scroll area and the card's height is capped, so a long text scrolls while the title and
// the buttons stay in sight.
TipDialogView::TipDialogView(const QString &title, const QString &message, const TipDialogOptions &options,
                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TipDialogView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *body = new QWidget;
    QVBoxLayout *column = bareColumn(body);
    if (!title.isEmpty())
        column->addWidget(largeTitle(title, Qt::AlignLeft | Qt::AlignVCenter));
    if (!message.isEmpty()) {
        message_ = messageText(message, Qt::AlignLeft | Qt::AlignTop);
        if (options.isMdText) {
            // Links are shown, not followed, and the text is not for picking.
            message_->setTextFormat(Qt::MarkdownText);
            message_->setOpenExternalLinks(false);
            message_->setTextInteractionFlags(Qt::NoTextInteraction);
        }
        message_->setContentsMargins(0, 8, 0, 8);
        // No stretch: that would make the notice as high as it may be.
        column->addWidget(new ZyScrollConfiguration(new FittedScrollArea(message_)));
    }
    column->addSpacing(20);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    // A function and not a colour, so that it can be worked out for the widget it is used on.
    const ThemeColor accent = [](const QWidget *place) { return ZyContextExtensions::foregroundColor(place); };
    // Makes both text buttons of the row, so that they differ only in text, colour and action.
    const auto textButton = [](const QString &text, const ThemeColor &color, std::function<void()> onPressed) {
        QLabel *label = PageKit::text(
            text,
            PageKit::TextLook {
                .size = 14, .weight = QFont::Medium, .color = color, .alignment = Qt::AlignCenter, .wrap = true});
        label->setWordWrap(false);
        return new ZyTextButton(label, std::move(onPressed));
    };
    const QString okText = options.okText.value_or(translate(QStringLiteral("知道了")));
    // Only one button carries the accent. Alone, the confirm button has it; next to the service
    // button it turns grey and the accent goes to the service button.
    ok_ = textButton(okText, options.showService ? ThemeColor(ZyContextExtensions::color54) : accent,
                     [this] { closeZyDialog(this); });
    ok_->setObjectName(QStringLiteral("DialogConfirmButton"));
    setZyDialogDefaultButton(ok_);
    row->addWidget(ok_);
    if (options.showService) {
        service_ = textButton(translate(QStringLiteral("联系客服")), accent, [] { openContactUsPage(); });
        service_->setObjectName(QStringLiteral("DialogServiceButton"));
        row->addWidget(service_);
    }
    column->addLayout(row);

    DecoratedBox *card = surfaceCard(body, 20, QMargins(25, 0, 25, 0), QMargins(20, 15, 20, 15));
    // The cap is 70 percent of the root's height at the time the view is built, cut to whole
    // pixels: 805 gives 563. Without a root there is no cap.
    if (QWidget *root = zyRootContext())
        card->setMaximumHeight(int(0.7 * root->height()));
    bareColumn(this)->addWidget(card);
}

// A confirmation with a tick box. The answer, true or false, tells only which button was pressed;
// the tick is kept apart from it, behind ticked_, which the tick row changes in place.
AlertCheckView::AlertCheckView(const QString &title, const QString &message, const QString &checkText,
                               const QString &okText, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AlertCheckView"));
    const DesktopThemeData desktop = AppTheme::instance().desktopThemeData();
    auto *box = new QWidget;
    QVBoxLayout *column = bareColumn(box);
    QLabel *heading = PageKit::text(title,
                                    PageKit::TextLook {.size = double(desktop.title.size),
                                                       .weight = QFont::Weight(desktop.title.weight),
                                                       .color = ZyContextExtensions::color87,
                                                       .alignment = Qt::AlignCenter,
                                                       .wrap = true});
    heading->setObjectName(QStringLiteral("DialogTitle"));
    heading->setContentsMargins(0, 15, 0, 15);
    column->addWidget(heading);

    auto *body = new QWidget;
    QVBoxLayout *inner = bareColumn(body);
    inner->setContentsMargins(15, 10, 15, 10);
    // The space after the message goes with it, so that an empty message leaves no gap above the
    // tick row.
    if (!message.isEmpty()) {
        inner->addWidget(centredMessage(message));
        inner->addSpacing(20);
    }
    auto *tick = new QWidget;
    auto *line = new QHBoxLayout(tick);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto *icon = new TickIcon;
    // Kept under a more general type, as TickIcon is known only inside this file. refreshTick()
    // casts it back unchecked, so nothing but a TickIcon may be put here.
    tickIcon_ = icon;
    tickLabel_ = PageKit::text(checkText,
                               PageKit::TextLook {.size = 12,
                                                  .weight = QFont::Normal,
                                                  .color = ZyContextExtensions::color54,
                                                  .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                  .wrap = true});
    line->addWidget(icon);
    // The stretch gives the label all the width beside the icon, in which a long text can wrap.
    line->addWidget(tickLabel_, 1);
    // Flips the value behind ticked_ and then redraws from it, so the icon and label follow the
    // value and hold no state of their own that could drift from it.
    tickRow_ = new ZyGestureDetector(tick, [this] {
        *ticked_ = !*ticked_;
        refreshTick();
    });
    tickRow_->setObjectName(QStringLiteral("TickRow"));
    inner->addWidget(tickRow_);
    inner->addSpacing(30);
    cancel_ = greyCancelButton(
        translate(QStringLiteral("取消")), [this] { closeZyDialog(this, false); }, 12);
    ok_ = new CountDownButton(okText, [this] { closeZyDialog(this, true); });
    ok_->setObjectName(QStringLiteral("DialogConfirmButton"));
    setZyDialogDefaultButton(ok_);
    inner->addLayout(buttonRow({cancel_, ok_}, 12));
    column->addWidget(body);
    // Gives the icon its first state and colour. It has to come after the icon and the label are
    // made, as both are used without a check.
    refreshTick();

    // The decoration is a function that reads the theme when called, so each call gives the box
    // colour and radius of the theme then in force, not those of the construction.
    auto *card = new DecoratedBox(box, [](const QWidget *) {
        const DesktopThemeData theme = AppTheme::instance().desktopThemeData();
        BoxDecoration decoration;
        decoration.fill = theme.dialogBox;
        decoration.radius = theme.dialogRadius;
        decoration.shadowColor = Qt::transparent;
        return decoration;
    });
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bareColumn(this)->addWidget(card);
}

// Brings the tick row in line with *ticked_. The icon and the label share one colour, the
// foreground colour when ticked and the grey of color54 when not.
void AlertCheckView::refreshTick()
{
    const QColor color = *ticked_ ? ZyContextExtensions::foregroundColor(this) : ZyContextExtensions::color54(this);
    static_cast<TickIcon *>(tickIcon_)->show(*ticked_, color);
    QPalette palette = tickLabel_->palette();
    // WindowText is the palette role a QLabel draws its plain text with. The palette is copied,
    // changed and set again, which leaves its other roles as they were.
    palette.setColor(QPalette::WindowText, color);
    tickLabel_->setPalette(palette);
}

// A column of choices with a cancel button under them. A choice is either a plain value, shown as
// text, or a map with "title" and optionally "color", "tip" and "value". A choice closes the sheet
// with its answer, cancel closes it with none.
ActionSheetView::ActionSheetView(const QVariant &title, const QVariantList &items,
                                 const ActionSheetDialogOptions &options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ActionSheetView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QVBoxLayout *column = bareColumn(this);
    if (title.isValid() && !title.isNull()) {
        QLabel *heading = PageKit::text(title.toString(),
                                        PageKit::TextLook {.size = 14,
                                                           .weight = QFont::Normal,
                                                           .color = ZyContextExtensions::color38,
                                                           .alignment = Qt::AlignCenter,
                                                           .wrap = true});
        heading->setObjectName(QStringLiteral("DialogTitle"));
        heading->setContentsMargins(16, 16, 16, 16);
        column->addWidget(heading);
    }
    const DialogTextStyle merged = options.style.value_or(DialogTextStyle {});
    // The black and white of the buttons are the theme's: made again after a
    // switch of it, with the labels' colour where the caller set none.
    const auto followTheme = [](ZyTextButton *button) {
        ThemeFollow::apply(button, [button] { button->setStyle(AppButtonStyle::instance().blackWhite()); });
    };
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QVariant &item = items.at(index);
        const bool isMap = item.typeId() == QMetaType::QVariantMap;
        // Stays empty for a plain item, so the lookups of "color" and "tip" below find nothing and
        // need no test of their own.
        const QVariantMap map = isMap ? item.toMap() : QVariantMap();
        const QString text = isMap ? map.value(QStringLiteral("title")).toString() : item.toString();
        const QVariant colorValue = map.value(QStringLiteral("color"));
        const DialogTextStyle own {16, std::nullopt,
                                   colorValue.isValid() ? std::optional(colorValue.value<QColor>()) : std::nullopt};
        const DialogTextStyle label = merged.over(own);
        // With a colour in the combined style the label keeps it; with none it gets a function
        // that reads onSurface from the theme at the label's place.
        const ThemeColor labelColor = label.color
            ? ThemeColor(*label.color)
            : ThemeColor([](const QWidget *place) { return standardThemeAt(place).onSurface; });
        auto *face = new QWidget;
        QVBoxLayout *lines = bareColumn(face);
        lines->setContentsMargins(0, 14, 0, 14);
        QLabel *name = PageKit::text(
            text,
            PageKit::TextLook {
                .size = 16, .weight = QFont::Normal, .color = labelColor, .alignment = Qt::AlignCenter, .wrap = true});
        // One line: the item's fixed height has room for no second one.
        name->setWordWrap(false);
        // The font set from the look above is only the starting point; the combined style of the
        // item and the caller is applied over it.
        name->setFont(label.applied(name->font()));
        lines->addWidget(name);
        const QString tip = map.value(QStringLiteral("tip")).toString();
        if (!tip.isEmpty())
            lines->addWidget(PageKit::text(tip,
                                           PageKit::TextLook {.size = 10,
                                                              .weight = QFont::Normal,
                                                              .color = ZyContextExtensions::color54,
                                                              .alignment = Qt::AlignCenter,
                                                              .wrap = true}));
        // An item that is not a map answers its place, that of the first
        // equal item when several are equal.
        std::optional<QVariant> answer;
        // For the plain items "A", "B", "A" the answers are 0, 1 and 0. A map answers its "value"
        // whatever its place, and one without "value" leaves the answer empty.
        if (!isMap)
            answer = QVariant(int(items.indexOf(item)));
        else if (map.contains(QStringLiteral("value")))
            answer = map.value(QStringLiteral("value"));
        ZyTextButton::Options look;
        look.style = AppButtonStyle::instance().blackWhite();
        // The answer is captured by copy, since the loop's variable is gone by the time the button
        // is pressed.
        auto *button = new ZyTextButton(
            face, [this, answer] { closeZyDialog(this, answer); }, look);
        button->setObjectName(QStringLiteral("ActionSheetItem"));
        followTheme(button);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The buttons are kept in the order they are shown, which the arrow keys follow.
        buttons_.append(button);
        column->addWidget(button);
    }
    column->addWidget(new DialogDivider);
    auto *cancelFace = PageKit::text(options.cancel.value_or(translate(QStringLiteral("取消"))),
                                     PageKit::TextLook {.size = 14,
                                                        .weight = QFont::Normal,
                                                        .color = AppTheme::googleRed(),
                                                        .alignment = Qt::AlignCenter,
                                                        .wrap = true});
    cancelFace->setContentsMargins(0, 14, 0, 14);
    ZyTextButton::Options look;
    look.style = AppButtonStyle::instance().blackWhite();
    cancel_ = new ZyTextButton(
        cancelFace, [this] { closeZyDialog(this); }, look);
    cancel_->setObjectName(QStringLiteral("DialogCancelButton"));
    cancel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(cancel_);
    column->addWidget(cancel_);
    // The controls are handed over as a function that gathers them when called: the choices from
    // top to bottom, then cancel, the same order as in walk().
    new ArrowFocusWalk(this, [this] {
        QList<QWidget *> controls(buttons_.cbegin(), buttons_.cend());
        controls.append(cancel_);
        return controls;
    });
}

// Moves the focus one button down or up, going round at the ends. It returns false for other keys,
// so that the callers can pass those on, and true once it has moved the focus.
bool ActionSheetView::walk(int key)
{
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return false;
    QList<QWidget *> order(buttons_.cbegin(), buttons_.cend());
    order.append(cancel_);
    const QWidget *focused = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < order.size(); ++i) {
        // The focus may also sit on a widget inside a button, so that counts as being on the
        // button.
        if (focused && (order.at(i) == focused || order.at(i)->isAncestorOf(focused)))
            at = i;
    }
    // With nothing focused, Down starts at the first button and Up at cancel. Adding the size
    // keeps the remainder from going negative: among 4 buttons, Up from 0 gives (0 - 1 + 4) % 4 =
    // 3, and Down from 3 gives 8 % 4 = 0. The size is at least 1, as cancel is in the list.
    const qsizetype next = at < 0 ? (key == Qt::Key_Down ? 0 : order.size() - 1)
                                  : (at + (key == Qt::Key_Down ? 1 : -1) + order.size()) % order.size();
    order.at(next)->setFocus(Qt::TabFocusReason);
    return true;
}

void ActionSheetView::keyPressEvent(QKeyEvent *event)
{
    // Arrows held with Shift, Ctrl or another modifier are left alone and go the usual way, as do
    // other keys.
    if (event->modifiers() == Qt::NoModifier && walk(event->key())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ActionSheetView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The dialog around the sheet holds the keyboard when it opens.
    for (QWidget *outer = parentWidget(); outer; outer = outer->parentWidget()) {
        if (qobject_cast<ZyDialogRoute *>(outer)) {
            // Keys sent to the dialog itself do not reach this child, so they are watched for on
            // the dialog. Only the nearest one outwards is watched, and showing the sheet again
            // adds no second filter, since Qt moves one already installed.
            outer->installEventFilter(this);
            break;
        }
    }
}

bool ActionSheetView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the key from the dialog, which would otherwise handle an arrow that
        // has already moved the focus.
        if (key->modifiers() == Qt::NoModifier && walk(key->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A panel that holds the given view along its bottom edge and closes on a click above it.
CommonDialogPanel::CommonDialogPanel(QWidget *view, double viewHeight, QWidget *parent)
    : QWidget(parent)
    , view_(view)
    , viewHeight_(viewHeight)
{
    setObjectName(QStringLiteral("CommonDialogPanel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    adoptChild(view_, this);
    // A widget holds only one graphics effect, and setting another deletes the first, so a view
    // that brings its own keeps it and goes without this rounding.
    if (!view_->graphicsEffect()) {
        auto *clip = new ZyDialogBoxEffect(view_, [this] {
            QPainterPath outline;
            // The rectangle is read when the outline is asked for, not now, so the rounded corners
            // follow the view's later sizes.
            outline.addRoundedRect(QRectF(view_->rect()), 8, 8);
            return outline;
        });
        clip->setProgress(1);
        view_->setGraphicsEffect(clip);
    }
}

void CommonDialogPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), ZyContextExtensions::barrierColorDarken(this), 8);
}

void CommonDialogPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The view takes the full width and the height asked for, but no more than the panel has. For
    // a view of 400, a panel of 600 puts it at y = 200, while a panel of 300 gives it 300 at y =
    // 0.
    const int height = std::min(int(viewHeight_), this->height());
    view_->setGeometry(0, this->height() - height, width(), height);
}

void CommonDialogPanel::mousePressEvent(QMouseEvent *event)
{
    // Accepted whichever button it is, so that the press does not travel on to the parent widget.
    event->accept();
    pressed_ = event->button() == Qt::LeftButton;
}

void CommonDialogPanel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A click counts when the left button went down and is let go inside the panel but off the
    // view. The view is tested because a press that it ignores is passed up to this panel.
    const bool clicked = pressed_ && rect().contains(event->position().toPoint())
        && !view_->geometry().contains(event->position().toPoint());
    // Cleared before closing, with the outcome already kept in clicked, so that nothing of this
    // object is touched after the dialog is told to close.
    pressed_ = false;
    if (clicked)
        closeZyDialog(this);
}

// One switch with a title, over cancel and confirm. Confirm answers the switch's value and cancel
// gives no answer, so a caller can tell a chosen false from a dialog that was cancelled.
BoolDialogView::BoolDialogView(const QString &title, bool initial, QWidget *parent)
    : QWidget(parent)
    , value_(initial)
{
    setObjectName(QStringLiteral("BoolDialogView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *body = new QWidget;
    QVBoxLayout *column = bareColumn(body);
    switch_ = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this),
        [this](bool value) {
            // value_ is what the confirm button answers, and the switch is then set to match, so
            // that what is shown and what will be answered stay the same.
            value_ = value;
            switch_->setValue(value);
        },
        ZyContextExtensions::switchTrackColor(this), value_);
    MyListTile::Options row;
    row.title = title;
    row.trailing = switch_;
    row.playSound = false;
    ZyCard::Options card;
    card.margin = QMargins(0, 20, 0, 30);
    column->addWidget(new ZyCard(new MyListTile(row), card));
    cancel_ = greyCancelButton(
        translate(QStringLiteral("取消")), [this] { closeZyDialog(this); }, 17);
    QLabel *okLabel = PageKit::text(translate(QStringLiteral("确定")),
                                    PageKit::TextLook {.size = 17,
                                                       .weight = QFont::Normal,
                                                       .color = ZyContextExtensions::blackOrWhiteOnTintColor,
                                                       .alignment = Qt::AlignCenter,
                                                       .wrap = true});
    okLabel->setWordWrap(false);
    ZyCupertinoButton::Options filled;
    filled.padding = QMargins(8, 0, 8, 0);
    filled.color = ZyContextExtensions::tintColor(this);
    // value_ is read through the view when the button is pressed, so the answer is the latest
    // position of the switch and not the initial one.
    ok_ = new ZyCupertinoButton(
        okLabel, [this] { closeZyDialog(this, value_); }, filled);
    ok_->setObjectName(QStringLiteral("DialogConfirmButton"));
    setZyDialogDefaultButton(ok_);
    column->addLayout(buttonRow({cancel_, ok_}, 8));
    bareColumn(this)->addWidget(surfaceCard(body, 20, QMargins(10, 10, 10, 10), QMargins(20, 20, 20, 20)));
}
