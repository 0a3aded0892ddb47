/*
 * Builds the group tab pills and the pull-down menu for view and sort order, and starts the click
 * sound. No choice is stored here: the caller passes in the current ones, and a pick goes back
 * only through the setView and setSort callbacks. The menu's entries are made inside a function
 * handed to PullDownMenu::open, which works on copies of those values, so its ticks show what was
 * current when the menu was requested. Tabs get their looks from styleGroupTab, which also works
 * on a tab that already exists when the selection moves.
 */
#include "features/functions/item/item_page_parts.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/sound_manager.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ItemPageParts {

// The accent and its 15% fill are taken from the outer `place` once and copied into the style
// function. The text colour of a tab that is not current is read from the function's own `place`
// parameter, which hides the outer one.
void styleGroupTab(QPushButton *tab, bool current, QWidget *place)
{
    const QColor accent = ZyContextExtensions::foregroundColor(place);
    QColor fill = accent;
    fill.setAlphaF(0.15);
    ThemeFollow::setStyleSheet(tab, [=](const QWidget *place) {
        // The sizes depend on groupTab: 16 of content plus 12 of padding on each side makes its
        // minimum width of 40, and the radius 14 is half its fixed height of 28. Change them
        // together or the ends stop being half circles.
        return QStringLiteral("QPushButton { min-width: 16px; border: none; border-radius: 14px; padding: 4px 12px;"
                              " font-size: 14px; color: %1; background: %2; %3 }"
                              "QPushButton:focus { border: 2px solid %4; }")
            .arg(current ? accent.name() : ZyContextExtensions::color70(place).name(),
                 current ? fill.name(QColor::HexArgb) : QStringLiteral("transparent"),
                 current ? QStringLiteral("font-weight: 600;") : QString(), accent.name());
    });
    tab->setProperty("current", current);
}

// The tab is returned without a parent, so the caller has to put it in a layout or otherwise own
// it.
QPushButton *groupTab(const QString &name, bool current, QWidget *place)
{
    auto *tab = new QPushButton(name);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setMinimumWidth(40);
    tab->setFixedHeight(28);
    styleGroupTab(tab, current, place);
    return tab;
}

// A QCoro coroutine starts running at the call, and dropping its Task does not cancel it, so this
// returns without waiting for the sound to end.
void playClick()
{
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

void openViewSortMenu(QWidget *button, int viewType, ItemManagerController::SortType sortType,
                      std::function<void(int)> setView, std::function<void(ItemManagerController::SortType)> setSort)
{
    using SortType = ItemManagerController::SortType;
    // The entry builder keeps this guarded pointer instead of the raw button. It turns null if the
    // button is destroyed, and the icon's pixel ratio then falls back to 1.0.
    QPointer<QWidget> place(button);
    PullDownMenuOptions options;
    options.routeTheme.width = 250;
    options.routeTheme.borderRadius = 8;
    PullDownMenu::open(
        button,
        [=](PullDownMenu *menu) -> QList<QWidget *> {
            QList<QWidget *> entries;
            const QColor accent = ZyContextExtensions::foregroundColor(place);
            // Captures by reference, which holds only because it is called while the entries are
            // being built. The `tap` functions run later, so they must capture by value, as
            // [setView] and [setSort, sort] do.
            const auto choice = [&](const QString &title, AppIcon icon, bool checked, const QString &name,
                                    std::function<void()> tap) -> QWidget * {
                auto *trailing = new QLabel;
                trailing->setPixmap(AppIcons::pixmap(icon, 16, checked ? accent : ZyContextExtensions::color54(place),
                                                     place ? place->devicePixelRatioF() : 1.0));
                PullDownMenuCustomItem *shown
                    = LedgerFrame::menuChoice(title, checked, accent, menu, name, std::move(tap), trailing);
                shown->setProperty("checked", checked);
                // Half the menu's width after the row's 8 + 8 margins and the 8 between the
                // entries: (250 - 24) / 2 = 113, and 2 × 113 + 24 = 250. The 250 must match
                // routeTheme.width above.
                shown->setFixedWidth((250 - 24) / 2);
                return shown;
            };
            const auto pairRow = [&](QWidget *first, QWidget *second) {
                auto *row = new QWidget;
                auto *layout = new QHBoxLayout(row);
                layout->setContentsMargins(8, 0, 8, 0);
                layout->setSpacing(8);
                layout->addWidget(first);
                if (second)
                    layout->addWidget(second);
                layout->addStretch(1);
                entries.append(row);
            };
            const auto heading = [&](const QString &text) {
                PullDownMenuCustomItemOptions item;
                item.title = text;
                item.tappable = false;
                entries.append(new PullDownMenuCustomItem(item));
            };
            heading(translate(QStringLiteral("视图")));
            // Only 1 counts as the list; every other value of viewType ticks the grid, and
            // choosing the grid stores 2.
            pairRow(choice(translate(QStringLiteral("列表")), viewType == 1 ? AppIcon::check : AppIcon::viewList,
                           viewType == 1, QStringLiteral("ItemViewList"), [setView] { setView(1); }),
                    choice(translate(QStringLiteral("网格")), viewType != 1 ? AppIcon::check : AppIcon::viewModule,
                           viewType != 1, QStringLiteral("ItemViewGrid"), [setView] { setView(2); }));
            auto *divider = new QWidget;
            divider->setFixedHeight(1);
            ThemeFollow::setStyleSheet(divider, [=](const QWidget *place) {
                return QStringLiteral("background: %1;").arg(ZyContextExtensions::color12(place).name(QColor::HexArgb));
            });
            entries.append(divider);
            heading(translate(QStringLiteral("排序")));
            const QList<SortType> sorts = ItemManagerController::allSortTypes();
            // Takes the orders two at a time. With an odd count the last pair keeps a null second
            // entry, which pairRow leaves out, its stretch holding the single entry at the left.
            for (int i = 0; i < sorts.size(); i += 2) {
                QWidget *pair[2] = {nullptr, nullptr};
                for (int j = 0; j < 2 && i + j < sorts.size(); ++j) {
                    const SortType sort = sorts.at(i + j);
                    // The direction comes from the enum's number, even for descending and odd for
                    // ascending, so a new order must keep to that numbering to get the right
                    // arrow.
                    const bool descending = int(sort) % 2 == 0;
                    const bool checked = sort == sortType;
                    // The trailing icon is taken by the direction arrow, so the current order
                    // carries its tick in the label, unlike the view entries, which swap their
                    // icon for a check.
                    const QString label = (checked ? QStringLiteral("✓ ") : QString())
                        + ItemManagerController::sortTypeDesc(sort);
                    QWidget *shown = choice(label, descending ? AppIcon::keyboardArrowDown : AppIcon::keyboardArrowUp,
                                            checked,
                                            QStringLiteral("ItemSort_") + ItemManagerController::sortTypeName(sort),
                                            [setSort, sort] { setSort(sort); });
                    pair[j] = shown;
                }
                pairRow(pair[0], pair[1]);
            }
            return entries;
        },
        options);
}

} // namespace ItemPageParts
