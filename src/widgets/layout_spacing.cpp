/*
 * Builds fixed gaps for layouts: a widthBox has no height and a heightBox no width.
 */
#include "widgets/layout_spacing.h"

#include <QSpacerItem>

QSpacerItem *widthBox(int width)
{
    return new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSpacerItem *heightBox(int height)
{
    return new QSpacerItem(0, height, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QList<QLayoutItem *> joinSpace(const QList<QLayoutItem *> &items)
{
    QList<QLayoutItem *> joined;
    joined.reserve(items.size() * 2);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // No gap before the first item, so three items become five entries; an empty list stays
        // empty.
        if (i > 0)
            joined.append(heightBox(4));
        joined.append(items.at(i));
    }
    return joined;
}
