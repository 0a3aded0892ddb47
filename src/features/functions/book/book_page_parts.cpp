#include "features/functions/book/book_page_parts.h"

#include "widgets/styled_font.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace BookPageParts {

QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color)
{
    auto *made = new QLabel(text);
    made->setFont(styledFont(made->font(), size, weight));
    QPalette palette = made->palette();
    palette.setColor(QPalette::WindowText, color);
    made->setPalette(palette);
    return made;
}

QScrollArea *scrolledColumn(QVBoxLayout *&column, const QMargins &margins, int spacing)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    column = new QVBoxLayout(inner);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    scroll->setWidget(inner);
    return scroll;
}

namespace {

void clearBookLayoutItems(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout())
            clearBookLayoutItems(inner);
        delete item;
    }
}

} // namespace

void clearColumn(QVBoxLayout *column)
{
    clearBookLayoutItems(column);
}

} // namespace BookPageParts
