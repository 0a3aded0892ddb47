#pragma once

#include "support/keyboard_flow.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/zy_tap_surface.h"

#include <QColor>
#include <QStringList>
#include <QTest>
#include <QWidget>

// A page's "…" menu driven by keys: Tab from the page to its button and
// Space open it; Down walks to an entry and Space runs it.
namespace PullDownMenuKeys {

// The menu of `button` opened from the keyboard, once it shows in `root`;
// none when the button never took the keyboard or no menu showed.
inline PullDownMenu *open(QWidget *page, QWidget *button, QWidget *root)
{
    page->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(page->window()))
        return nullptr;
    page->setFocus();
    if (!KeyboardFlow::tabTo(button) || !KeyboardFlow::key(Qt::Key_Space))
        return nullptr;
    PullDownMenu *menu = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        menu = root->findChild<PullDownMenu *>();
        return menu && menu->isVisible();
    });
    return shown ? menu : nullptr;
}

// The object names of the menu's entries, top to bottom.
inline QStringList entryNames(const PullDownMenu *menu)
{
    QStringList names;
    for (const auto *entry : menu->findChildren<PullDownMenuCustomItem *>())
        names << entry->objectName();
    return names;
}

// The colour of an entry's text; invalid in the menu's own colour.
inline QColor textColour(const PullDownMenu *menu, const QString &name)
{
    const auto *entry = menu->findChild<PullDownMenuCustomItem *>(name);
    if (!entry || !entry->options().itemTheme || !entry->options().itemTheme->textStyle)
        return {};
    return entry->options().itemTheme->textStyle->color.value_or(QColor());
}

// Walks down to the entry `name` and presses Space on it.
inline bool run(const PullDownMenu *menu, const QString &name)
{
    const auto *entry = menu->findChild<PullDownMenuCustomItem *>(name);
    return entry && KeyboardFlow::moveTo(entry->tapArea(), Qt::Key_Down, 8) && KeyboardFlow::key(Qt::Key_Space);
}

} // namespace PullDownMenuKeys
