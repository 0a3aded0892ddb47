#pragma once

#include <QList>

class QLayoutItem;
class QSpacerItem;

// Fixed-size empty layout items; the caller hands them to a layout, which
// takes ownership.
QSpacerItem *widthBox(int width);
QSpacerItem *heightBox(int height);

// The items with a 4-unit vertical spacer between neighbours; the new spacers
// belong to the caller (normally the layout the list is added to).
QList<QLayoutItem *> joinSpace(const QList<QLayoutItem *> &items);
