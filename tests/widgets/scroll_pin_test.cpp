// A header pinned in a scrolling page: in its place until the content
// scrolls past it, then at the top of the view with a backdrop, hidden and
// resized with the stand-in that holds its place.
#include "widgets/scroll_pin.h"

#include "support/wheel_scroll.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The content is 2240 px tall (200 above, 40 of header, 2000 of rows) in a view 500 px high, so it
// can scroll far beyond the 200 px at which the header reaches the top.
struct PinnedPage
{
    QScrollArea scroll;
    QWidget *header = new QWidget;
    QWidget *slot = nullptr;
    ScrollPin *pin = nullptr;

    PinnedPage()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        // Without margins and spacing the header starts at exactly y = 200, the figure the tests
        // calculate with.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *above = new QWidget;
        above->setFixedHeight(200);
        column->addWidget(above);
        header->setObjectName(QStringLiteral("header"));
        header->setFixedHeight(40);
        slot = ScrollPin::place(&scroll, header, QColor(Qt::red));
        pin = slot->findChild<ScrollPin *>();
        column->addWidget(slot);
        auto *rows = new QWidget;
        rows->setFixedHeight(2000);
        column->addWidget(rows);
        scroll.setWidgetResizable(true);
        scroll.setWidget(content);
        scroll.resize(300, 500);
        scroll.show();
        // Lays the page out before a test measures it.
        QApplication::processEvents();
    }
    // Measures against the viewport, not the content, so a pinned header reads as top 0 however
    // far the page has scrolled. mapTo() needs the viewport to be an ancestor of the header.
    QRect inView() const { return QRect(header->mapTo(scroll.viewport(), QPoint(0, 0)), header->size()); }
};

} // namespace

TEST(ScrollPinTest, TheHeaderScrollsToTheTopAndStaysThere)
{
    PinnedPage page;
    ASSERT_NE(page.pin, nullptr);
    EXPECT_EQ(page.slot->height(), 40) << "the stand-in takes the header's height";
    EXPECT_EQ(page.inView(), QRect(0, 200, page.scroll.viewport()->width(), 40));
    EXPECT_FALSE(page.pin->isPinned());
    EXPECT_FALSE(page.header->autoFillBackground()) << "in its place the page shows through";

    // A single step has to end between 0 and 200, or the header would already be pinned and the
    // next check would prove nothing.
    wheelOver(&page.scroll, 1);
    const int scrolled = page.scroll.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    ASSERT_LT(scrolled, 200);
    EXPECT_EQ(page.inView().top(), 200 - scrolled) << "moves with the content until it reaches the top";

    wheelToEnd(&page.scroll);
    EXPECT_EQ(page.inView().top(), 0);
    EXPECT_TRUE(page.pin->isPinned());
    EXPECT_TRUE(page.header->autoFillBackground());
    EXPECT_EQ(page.header->palette().color(QPalette::Window), QColor(Qt::red));
    // childAt() returns the frontmost child at that point, so this also checks the stacking order.
    EXPECT_EQ(page.scroll.viewport()->childAt(10, 10), page.header) << "drawn over the rows under it";

    wheelToEnd(&page.scroll);
    // Far more steps up than the page has, which brings it back to 0 and the header to its place
    // at 200.
    wheelOver(&page.scroll, -1000);
    EXPECT_EQ(page.inView().top(), 200);
    EXPECT_FALSE(page.pin->isPinned());
    EXPECT_FALSE(page.header->autoFillBackground());
}

TEST(ScrollPinTest, TheHeaderFollowsItsStandInsVisibilityAndItsOwnHeight)
{
    PinnedPage page;
    page.slot->hide();
    QApplication::processEvents();
    EXPECT_FALSE(page.header->isVisible());
    page.slot->show();
    QApplication::processEvents();
    EXPECT_TRUE(page.header->isVisible());

    page.header->setFixedHeight(56);
    // Two rounds, so that layout work posted in the course of the first one is done as well.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(page.slot->height(), 56);
    EXPECT_EQ(page.inView().height(), 56);
}
