/*
 * Assembles detail sheets out of nested widgets and hands the caller just the innermost column to
 * fill. `mount` nests that column in a scroll area, an optional foot and the scaffold; `scrollOf`
 * and `footOf` later find these again by walking up from the column, so no handle has to be kept.
 * The `add...` helpers append to such a column, while `ActionBar` gathers its buttons in a loose
 * row until `addTo` places it. `openMenu` stands apart and builds its entries from a copy of the
 * caller's description.
 */
#include "features/functions/ledger_frame/detail_frame.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "platform/key_value_store.h"
#include "widgets/detail_panel.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/empty_view.h"
#include "widgets/expandable_controller.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/plain_tap_box.h"
#include "widgets/press_feedback.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/scroll_pin.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace DetailFrame {

PlainTapBox *tapBox(std::function<void()> onTap)
{
    auto *box = new PlainTapBox(std::move(onTap));
    // Strong focus lets Tab as well as a click give the box the keyboard.
    box->setFocusPolicy(Qt::StrongFocus);
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// Needs a `sheet` without a layout, since Qt does not replace one already set. Rebuilds should
// empty and refill the returned column, not call this again.
QVBoxLayout *mount(QWidget *sheet, const TitleBar &bar)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(bar.insets);
    column->setSpacing(10);
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = bar.isDialog;
    scaffold.title = bar.title;
    scaffold.actions = bar.actions;
    scaffold.floatingButton = bar.floatingButton;
    scaffold.onBack = bar.onBack;
    QWidget *shown = bar.fitted ? new FittedScrollArea(body) : PageKit::scrollingBody(body);
    // The extra widget gives the scroll area a parent whose layout is a plain column, which is
    // what `footOf` looks for. The stretch of 1 keeps a bar added later below the scroll area at
    // its own height.
    if (bar.fitted || bar.foot) {
        auto *scroll = shown;
        shown = new QWidget;
        auto *foot = new QVBoxLayout(shown);
        foot->setContentsMargins(0, 0, 0, 0);
        foot->setSpacing(0);
        foot->addWidget(scroll, 1);
    }
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(shown, scaffold));
    return column;
}

// Call it only for a column mounted with `fitted` or `foot`: it takes whatever vertical layout
// surrounds the scroll area, without checking that `mount` made it as a foot. Null when there is
// no scroll area or no such layout.
QVBoxLayout *footOf(const QVBoxLayout *column)
{
    QScrollArea *scroll = scrollOf(column);
    QWidget *around = scroll ? scroll->parentWidget() : nullptr;
    return around ? qobject_cast<QVBoxLayout *>(around->layout()) : nullptr;
}

// The nearest scroll area above the column wins. The column's body must already lie inside it;
// null when no ancestor is one.
QScrollArea *scrollOf(const QVBoxLayout *column)
{
    for (QWidget *up = column->parentWidget(); up; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up))
            return scroll;
    }
    return nullptr;
}

namespace {

QWidget *ownBarOf(const OwnBar &bar)
{
    auto *strip = new QWidget;
    strip->setFixedHeight(bar.height);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(bar.margins);
    ZyIconButtonOptions look;
    look.color = bar.ink;
    look.iconSize = bar.iconSize;
    // `leading` wins over `onBack`. With neither, the title begins at the bar's left margin.
    if (bar.leading) {
        row->addWidget(bar.leading);
    } else if (bar.onBack) {
        look.key = bar.backKey;
        auto *back = new ZyIconButton(AppIcon::arrowBackIos, bar.onBack, look);
        back->setAccessibleName(translate(QStringLiteral("返回")));
        row->addWidget(back);
    }
    auto *title = PageKit::text(bar.title,
                                PageKit::TextLook {.size = 17,
                                                   .weight = bar.titleWeight,
                                                   .color = bar.ink.isValid() ? bar.ink : ZyContextExtensions::color87,
                                                   .alignment = Qt::AlignCenter,
                                                   .name = bar.titleName});
    // The title takes all the width the buttons leave and centres its text within that, not within
    // the whole bar. `trailingSpace` evens out a back button that has no action opposite it.
    row->addWidget(title, 1);
    for (const OwnBar::Action &action : bar.actions) {
        // `look` is shared by the bar's buttons, so the key left by the one before must be
        // overwritten each time.
        look.key = action.key;
        auto *button = new ZyIconButton(action.icon, action.run, look);
        button->setAccessibleName(translate(action.name));
        row->addWidget(button);
    }
    if (bar.trailingSpace > 0)
        row->addSpacing(bar.trailingSpace);
    return strip;
}

} // namespace

// The bar is an ordinary first item of the column, so `insets` and `spacing` apply to it as well
// as to the page's body.
QVBoxLayout *mountBare(QWidget *page, const OwnBar *bar, QMargins insets, int spacing)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(insets);
    column->setSpacing(spacing);
    if (bar)
        column->addWidget(ownBarOf(*bar));
    return column;
}

QVBoxLayout *addFittedBody(QVBoxLayout *column, QMargins insets)
{
    auto *body = new QWidget;
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(insets);
    content->setSpacing(0);
    column->addWidget(new FittedScrollArea(body), 1);
    return content;
}

QVBoxLayout *addScrollingBody(QVBoxLayout *column, QMargins insets, int spacing)
{
    QVBoxLayout *content = nullptr;
    column->addWidget(PageKit::scrollingColumn(content, insets, spacing), 1);
    return content;
}

// `column` must already be inside its scroll area for `scrollOf` to find it. The background is
// passed as a function of the place, so it comes from the theme there and not from a colour fixed
// now.
void addPinned(QVBoxLayout *column, QWidget *header)
{
    column->addWidget(ScrollPin::place(scrollOf(column), header,
                                       [](const QWidget *place) { return standardThemeAt(place).pageBackground; }));
}

QWidget *addGone(QVBoxLayout *column)
{
    EmptyViewOptions options;
    options.height = 300;
    auto *empty = new EmptyView(options);
    column->addWidget(empty);
    return empty;
}

ExpandableController *storedFold(QObject *owner, const char *key, bool byDefault)
{
    const QString name = QString::fromLatin1(key);
    const KeyValueStore::Json stored = KeyValueStore::instance().read(name);
    // A missing value, or one that is not a boolean, falls back to `byDefault`. A stored `true`
    // therefore opens the panel even when the default is `false`.
    auto *state = new ExpandableController(stored.is_boolean() ? stored.get<bool>() : byDefault, owner);
    // Connected after the controller has its first state, so the default is not written by merely
    // opening the sheet. `name` is copied because the handler outlives this call.
    QObject::connect(state, &ExpandableController::expandedChanged, owner,
                     [name](bool on) { KeyValueStore::instance().write(name, on); });
    return state;
}

// The body has no parent yet; it belongs to the caller until `addCard` or another layout takes it.
Summary summary()
{
    Summary made;
    made.body = new QWidget;
    made.column = new QVBoxLayout(made.body);
    made.column->setContentsMargins(12, 12, 12, 10);
    return made;
}

void addCard(QVBoxLayout *column, QWidget *body)
{
    column->addWidget(new ZyCard(body));
}

void addPanel(QVBoxLayout *column, const QString &heading, ExpandableController *state, QWidget *body,
              const QString &name)
{
    column->addWidget(DetailPanel::foldable(heading, state, body, name));
}

// The row has no parent until `addTo`, so buttons can be added before the sheet's column is ready.
ActionBar::ActionBar(ActionLook look)
    : look_(std::move(look))
    , row_(new QHBoxLayout)
{
    if (look_.spacing >= 0)
        row_->setSpacing(look_.spacing);
}

QPushButton *ActionBar::add(const char *title, AppIcon icon, const ThemeColor &color, QObject *receiver,
                            std::function<void()> run)
{
    const QString text = translate(QString::fromUtf8(title));
    auto *button = new QPushButton;
    // The object name keeps the untranslated title and so stays the same in every language, while
    // the accessible name and `names_` carry the translation.
    button->setObjectName(look_.namePrefix + QString::fromUtf8(title));
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, both unset here, and not from
    // the layout inside it; without a minimum height the icon and caption would be squeezed.
    button->setMinimumHeight(look_.minimumHeight);
    // `look_` is copied into the function, which may run again after this `ActionBar` is gone. The
    // alpha of 20 is out of 255, a tint of about 8 %.
    ThemeFollow::setStyleSheet(button, [color, look = look_](const QWidget *place) {
        const QColor shade = color.at(place);
        const QString fill = look.tinted
            ? QStringLiteral(" background: rgba(%1,%2,%3,20);").arg(shade.red()).arg(shade.green()).arg(shade.blue())
            : QString();
        // The three strings go in with one `arg` call, which takes only strings, hence
        // `QString::number` for the radius.
        return QStringLiteral("QPushButton { border: none; border-radius: %1px;%2 } "
                              "QPushButton:focus { border: 1px solid %3; }")
            .arg(QString::number(look.radius), fill, shade.name());
    });
    auto *buttonColumn = new QVBoxLayout(button);
    buttonColumn->setSpacing(2);
    if (look_.glyphIcon) {
        auto *glyph = new QLabel(AppIcons::glyph(icon));
        glyph->setFont(AppIcons::font(20));
        ThemeFollow::setStyleSheet(glyph, [color](const QWidget *place) {
            return QStringLiteral("color: %1; background: transparent;").arg(color.at(place).name());
        });
        glyph->setAlignment(Qt::AlignCenter);
        buttonColumn->addWidget(glyph);
    } else {
        ZyIconButtonOptions iconLook;
        iconLook.color = color;
        iconLook.iconSize = 20;
        auto *iconView = new ZyIconButton(icon, {}, iconLook);
        // The icon button is only a picture here: clicks must pass through to the outer button,
        // and Tab must stop once per action.
        iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
        iconView->setFocusPolicy(Qt::NoFocus);
        buttonColumn->addWidget(iconView, 0, Qt::AlignHCenter);
    }
    buttonColumn->addWidget(
        PageKit::text(text,
                      PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = color, .colorBySheet = true}),
        0, Qt::AlignHCenter);
    // `receiver` is the connection's context, so its destruction ends the connection. `run` is
    // moved away and must not be used below.
    QObject::connect(button, &QPushButton::clicked, receiver, std::move(run));
    row_->addWidget(button, 1);
    names_ << text;
    return button;
}

// `column` becomes the row's owner and the buttons move into its widget, so call this once.
void ActionBar::addTo(QVBoxLayout *column)
{
    column->addLayout(row_);
}

PullDownMenu *openMenu(const Menu &menu)
{
    PullDownMenuOptions options;
    options.routeTheme.width = menu.width;
    options.routeTheme.borderRadius = 8;
    // The function below builds the entries from its own copy of `menu`, as the caller's may be
    // gone by then. The copy's `page` is a bare pointer, so the guarded one is used instead.
    QPointer<QWidget> page(menu.page);
    return PullDownMenu::open(
        menu.anchor,
        [page, menu](PullDownMenu *shown) -> QList<QWidget *> {
            QList<QWidget *> views;
            if (!page)
                return views;
            for (const MenuEntry &entry : menu.entries()) {
                if (entry.before)
                    views.append(entry.before);
                PullDownMenuCustomItemOptions item;
                item.title = translate(entry.title);
                if (entry.destructive || entry.ticked) {
                    PullDownMenuItemTheme look;
                    DialogTextStyle text;
                    // A tick outranks `destructive`: an entry with both is drawn in the foreground
                    // colour, not in red.
                    text.color = entry.ticked             ? ZyContextExtensions::foregroundColor(page)
                        : menu.destructiveColor.isValid() ? menu.destructiveColor
                                                          : AppTheme::googleRed();
                    look.textStyle = text;
                    item.itemTheme = look;
                }
                if (entry.ticked) {
                    auto *tick = new QLabel;
                    tick->setPixmap(AppIcons::pixmap(AppIcon::check, 18, ZyContextExtensions::foregroundColor(page),
                                                     page->devicePixelRatioF()));
                    item.trailing = tick;
                }
                // `run` gets the untranslated title alone, so two entries of one menu need
                // different titles to be told apart.
                item.onTap = [page, shown, title = entry.title, run = menu.run, sound = menu.clickSound] {
                    if (sound)
                        PressFeedback::playClickSound();
                    // The menu closes before the action runs, so whatever `run` opens does not
                    // compete with it. The page is tested only after that, in case it has gone
                    // meanwhile.
                    shown->close();
                    if (page && run)
                        run(title);
                };
                auto *view = new PullDownMenuCustomItem(item);
                // With the prefix `note_` and the title `删除`, an entry without a name of its own
                // becomes `note_删除`.
                view->setObjectName(entry.name.isEmpty() ? menu.namePrefix + entry.title : entry.name);
                views.append(view);
            }
            return views;
        },
        options);
}

} // namespace DetailFrame
