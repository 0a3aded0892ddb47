/*
 * Builds frameless scroll areas: plainArea holds the set-up that scrollingBody and plainScroll
 * share, and scrollingColumn puts a new column into a scrollingBody.
 */
#include "widgets/page_kit/page_body.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

namespace PageKit {

namespace {

QScrollArea *plainArea(QWidget *content, Sideways sideways)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the area's width down to its own minimum, so it is cut or scrolled
    // sideways only below that.
    scroll->setWidgetResizable(true);
    if (sideways == Sideways::clipped)
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (content)
        scroll->setWidget(content);
    return scroll;
}

} // namespace

QScrollArea *scrollingBody(QWidget *content, Sideways sideways)
{
    QScrollArea *scroll = plainArea(content, sideways);
    // With null content only the viewport is cleared here. A widget set later is filled by
    // setWidget, and clearing that is left to the page.
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget filled the content.
    if (content)
        content->setAutoFillBackground(false);
    return scroll;
}

QScrollArea *plainScroll(QWidget *content, Sideways sideways)
{
    return plainArea(content, sideways);
}

QScrollArea *scrollingStrip(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget turns the content's fill on; unlike in scrollingBody, it stays on.
    scroll->setWidget(content);
    return scroll;
}

QScrollArea *scrollingColumn(QVBoxLayout *&column, const QMargins &margins, int spacing, Sideways sideways)
{
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return scrollingBody(content, sideways);
}

} // namespace PageKit
