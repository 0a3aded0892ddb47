/*
 * Turns row descriptions into MyListTile widgets and stacks them on a ZyCard. The short `row`
 * overload only packs its arguments into a `Row` and hands them to the struct overload, while
 * `arrowRow` fills the tile options itself and so leaves their margins untouched. The two look
 * helpers style the text that goes in as a row's trailing widget.
 */
#include "widgets/form_rows.h"

#include "app/zy_context_extensions.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_card.h"

#include <QVBoxLayout>

namespace FormRows {

MyListTile *row(Row row)
{
    MyListTileOptions options;
    options.title = row.title;
    options.subtitle = row.subtitle;
    options.trailing = row.trailing;
    options.leading = row.leading;
    options.icon = row.icon;
    options.titleWidget = row.titleWidget;
    options.expandTrailing = row.expandTrailing;
    // Must be read before the next line moves `onTap` out, or the test would look at a moved-from
    // function. Without a tap action there is no arrow, even with `arrow` left at true.
    options.showArrow = bool(row.onTap) && row.arrow;
    options.onTap = std::move(row.onTap);
    options.color = QColor(Qt::transparent);
    options.margin = QMargins();
    auto *tile = new MyListTile(options);
    tile->setObjectName(row.name);
    return tile;
}

MyListTile *row(const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &name,
                const QString &subtitle)
{
    return row(
        Row {.title = title, .trailing = trailing, .onTap = std::move(onTap), .name = name, .subtitle = subtitle});
}

MyListTile *arrowRow(const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &name)
{
    MyListTileOptions options;
    options.title = title;
    options.trailing = trailing;
    options.onTap = std::move(onTap);
    options.showArrow = true;
    options.color = QColor(Qt::transparent);
    auto *tile = new MyListTile(options);
    tile->setObjectName(name);
    tile->setAccessibleName(title);
    return tile;
}

QVBoxLayout *rowSlot(QVBoxLayout *into)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    // `addLayout` makes `into` the owner of the column.
    into->addLayout(column);
    return column;
}

ZyCard *card(const QList<QWidget *> &rows)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Skipping null lets a caller list an optional row in place without building the list
    // conditionally.
    for (QWidget *shown : rows) {
        if (shown)
            column->addWidget(shown);
    }
    return new ZyCard(box);
}

PageKit::TextLook valueLook(const ThemeColor &color, const QString &name)
{
    return PageKit::TextLook {.size = 14, .color = color, .alignment = Qt::AlignRight | Qt::AlignVCenter, .name = name};
}

PageKit::TextLook valueOrHintLook(bool hint, const QString &name)
{
    return valueLook(hint ? ZyContextExtensions::color38 : ZyContextExtensions::color87, name);
}

} // namespace FormRows
