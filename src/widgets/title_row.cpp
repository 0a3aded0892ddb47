/*
 * Lays out a horizontal box row and returns it without a parent, so the caller must place or own
 * it. The icon and trailing widgets passed in become children of the row and go with it.
 */
#include "widgets/title_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

QWidget *buildTitleRow(QWidget *icon, const QString &title, const QFont &font, const QColor &color, QWidget *trailing)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("boxTitleRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(0);
    if (icon)
        layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addSpacing(8);
    if (!title.isEmpty()) {
        auto *label = new QLabel(title);
        label->setObjectName(QStringLiteral("boxTitle"));
        label->setFont(font);
        if (color.isValid()) {
            // Starts from the label's own palette, so the other colour roles stay as they were.
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, color);
            label->setPalette(palette);
        }
        layout->addWidget(label, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}
