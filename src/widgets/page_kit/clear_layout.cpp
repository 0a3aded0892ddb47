/*
 * Empties a layout from the front, going into nested layouts as it meets them.
 */
#include "widgets/page_kit/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace PageKit {

void clearLayout(QLayout *layout, const QList<QWidget *> &keep)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            if (!keep.contains(widget)) {
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
        } else if (QLayout *inner = item->layout()) {
            clearLayout(inner, keep);
        }
        // takeAt gives up ownership of the item; for a nested layout the item is the layout
        // itself.
        delete item;
    }
}

} // namespace PageKit
