#pragma once

#include "widgets/app_icons.h"
#include "widgets/page_kit/text_role.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class MyListTile;
class QVBoxLayout;
class QWidget;
class ZyCard;

// The rows the side ledgers' editors are built of: a card of settings rows,
// each with its title at the left and its value filling the right, and the
// look of those values.
namespace FormRows {

struct Row
{
    QString title;
    // The value or control at the right; it takes the row's free width.
    QWidget *trailing = nullptr;
    // None: the row only shows its value.
    std::function<void()> onTap;
    QString name;
    QString subtitle;
    QWidget *leading = nullptr;
    std::optional<AppIcon> icon;
    // A tappable row shows the forward arrow unless this is off.
    bool arrow = true;
    // Shown in place of the title text (which stays the row's name).
    QWidget *titleWidget = nullptr;
    // Off: the value keeps its own width after the title.
    bool expandTrailing = true;
};

// One row on the card's own colour, without margins of its own.
MyListTile *row(Row row);
MyListTile *row(const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &name,
                const QString &subtitle = {});

// A row that keeps the tile's own margins and lays its value out after the
// title: the forward arrow always, read out as its title.
MyListTile *arrowRow(const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &name);

// A column without spacing at the end of `into`, which an editor fills
// with its rows on every rebuild.
QVBoxLayout *rowSlot(QVBoxLayout *into);

// `rows` one under the other on a card; a null row is left out.
ZyCard *card(const QList<QWidget *> &rows);

// A row's value text: 14 pixels, right-aligned; in `color`, else the row's
// own text colour.
PageKit::TextLook valueLook(const ThemeColor &color = {}, const QString &name = {});
// A row's value, or the grey hint it shows while it has none ("(选填)").
PageKit::TextLook valueOrHintLook(bool hint, const QString &name = {});

// A row's tap: runs `action` of `page` (a chooser, a dialog) while the page
// lives.
template<class Page> std::function<void()> starter(Page *page, QCoro::Task<> (Page::*action)())
{
    QPointer<Page> self(page);
    return [self, action] {
        if (self) {
            QCoro::Task<> running = (self.data()->*action)();
            Q_UNUSED(running);
        }
    };
}

} // namespace FormRows
