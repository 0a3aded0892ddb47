/*
 * Checks a header that shrinks from its expanded height to a bar as the content scrolls, and the
 * scroll view that drives it. A shrink offset is turned into a progress from 0 to 1, and from it
 * follow the height, the elevation, the fade between two backgrounds and the title that a builder
 * makes. The animated parts are tested on manual timers, where time passes only through advance.
 * The scroll view tests set a scroll offset and compare the resulting geometry.
 */
#include "support/manual_timer_source.h"
#include "support/sized_widget.h"
#include "support/test_environment.h"
#include "widgets/sliver_header/flexible_header_delegate.h"
#include "widgets/sliver_header/my_sliver_header_delegate.h"
#include "widgets/sliver_header/pinned_header_scroll_view.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

// Added to both ends of the height: 200 + 24 = 224 expanded and 56 + 24 = 80 collapsed.
constexpr double kStatusBar = 24;

// Makes a new label on each call, so no two headers share one.
MutableBackground pictureBackground()
{
    MutableBackground background;
    background.expandedBackground = new QLabel(QStringLiteral("picture"));
    background.collapsedColor = QColor(0xFF, 0xA0, 0x00);
    return background;
}

// The one caller's content: the title once fully collapsed, centred.
FlexibleHeaderDelegate::Builder titleBuilder(int *builds = nullptr)
{
    // The pointer is captured, not the count, so the counter must outlive the header that holds
    // this builder.
    return [builds](QWidget *, double progress) -> QWidget * {
        if (builds)
            ++*builds;
        FlexibleTextItem item;
        item.text = progress >= 1 ? QStringLiteral("纪念日") : QString();
        item.textStyle.size = 18;
        item.textStyle.weight = 600;
        item.textStyle.color = Qt::white;
        return XWidget::transform(item, progress);
    };
}

// The range is the expanded height less the bar of 56: for 200 it is 144, so an offset of 72 gives
// 72 / 144 = 0.5. Offsets beyond either end are held at 0 or 1.
TEST(FlexibleHeaderDelegate, ProgressFollowsTheShrinkOffsetWithinTheCollapseRange)
{
    const struct
    {
        double shrinkOffset;
        double expandedHeight;
        double progress;
    } cases[] = {
        {0, 200, 0},
        {72, 200, 0.5},
        {144, 200, 1},
        {900, 200, 1},
        {-30, 200, 0},
        // No collapse range: collapsed at every offset, never a division by 0.
        {0, 56, 1},
        {40, 56, 1},
        {0, 40, 1},
        {300, 40, 1},
    };
    for (const auto &entry : cases) {
        EXPECT_DOUBLE_EQ(FlexibleHeaderDelegate::progressFor(entry.shrinkOffset, entry.expandedHeight), entry.progress)
            << entry.shrinkOffset << " of " << entry.expandedHeight;
    }
}

TEST(FlexibleHeaderDelegate, HeightShrinksToTheBarAndStays)
{
    FlexibleHeaderDelegate header({}, pictureBackground(), titleBuilder(), 200, kStatusBar);
    EXPECT_EQ(header.maxExtent(), 224);
    EXPECT_EQ(header.minExtent(), 80);
    const struct
    {
        double shrinkOffset;
        double height;
    } cases[] = {{0, 224}, {100, 124}, {144, 80}, {1000, 80}};
    // The offset comes straight off the height until the bar is reached: 224 - 100 = 124 and 224 -
    // 144 = 80, where even 1000 changes nothing more.
    for (const auto &entry : cases) {
        header.setShrinkOffset(entry.shrinkOffset);
        EXPECT_EQ(header.extent(), entry.height) << entry.shrinkOffset;
    }

    // Expanded height and bar are equal here, so the header counts as collapsed from offset 0 and
    // keeps 56 + 24 = 80.
    FlexibleHeaderDelegate flat({}, pictureBackground(), titleBuilder(), 56, kStatusBar);
    for (const double offset : {0.0, 10.0, 500.0}) {
        flat.setShrinkOffset(offset);
        EXPECT_EQ(flat.progress(), 1);
        EXPECT_EQ(flat.extent(), 80);
    }
}

TEST(FlexibleHeaderDelegate, ElevationDropsOnlyOnceFullyCollapsed)
{
    // Created before the header, so that the header's animations run on the test's clock from the
    // start.
    ScopedManualTimers timers;
    FlexibleHeaderDelegate header({}, pictureBackground(), titleBuilder(), 200, kStatusBar);
    header.resize(360, 224);
    header.show();
    // 143 is one short of the range of 144 and still has the full elevation. The 300 ms let any
    // running change end, so the value read is a settled one.
    for (const double offset : {0.0, 50.0, 143.0}) {
        header.setShrinkOffset(offset);
        timers.advance(300);
        EXPECT_EQ(header.elevation(), 4) << offset;
    }
    header.setShrinkOffset(144);
    // The target jumps at once while the elevation follows in time: after 96 ms it is still
    // between 4 and 1, after 296 ms it has arrived.
    EXPECT_EQ(header.targetElevation(), 1);
    timers.advance(96);
    EXPECT_GT(header.elevation(), 1);
    EXPECT_LT(header.elevation(), 4);
    timers.advance(200);
    EXPECT_EQ(header.elevation(), 1);
}

TEST(FlexibleHeaderDelegate, BackgroundLayersCrossFadeOver150Ms)
{
    ScopedManualTimers timers;
    FlexibleHeaderDelegate header({}, pictureBackground(), titleBuilder(), 200, kStatusBar);
    header.resize(360, 224);
    header.show();
    MutableBackgroundWidget *background = header.backgroundWidget();
    EXPECT_EQ(background->collapsedOpacity(), 0);
    EXPECT_EQ(background->expandedOpacity(), 1);

    header.setShrinkOffset(72);
    // The change runs from what is shown.
    EXPECT_EQ(background->collapsedOpacity(), 0);
    // 80 of the 150 ms are over, so the value is on its way from 0 to 0.5. The wide bounds leave
    // the shape of the curve open; the next 80 ms pass the end and the value is exact.
    timers.advance(80);
    EXPECT_GT(background->collapsedOpacity(), 0.1);
    EXPECT_LT(background->collapsedOpacity(), 0.5);
    timers.advance(80);
    EXPECT_DOUBLE_EQ(background->collapsedOpacity(), 0.5);
    EXPECT_DOUBLE_EQ(background->expandedOpacity(), 0.5);

    header.setShrinkOffset(400);
    timers.advance(160);
    EXPECT_EQ(background->collapsedOpacity(), 1);
    // Once fully covered, the picture is hidden and not merely drawn over.
    EXPECT_FALSE(background->expandedBackground()->isVisible());
}

TEST(FlexibleHeaderDelegate, TitleItemIsKeptAcrossBuildsAndShowsOnceCollapsed)
{
    int builds = 0;
    FlexibleHeaderDelegate header({}, pictureBackground(), titleBuilder(&builds), 200, kStatusBar);
    header.resize(360, 224);
    auto *title = qobject_cast<FlexibleTextItemWidget *>(header.content());
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->item().text.isEmpty());

    header.setShrinkOffset(100);
    header.setShrinkOffset(144);
    // One build on construction and one for each of the two offsets.
    EXPECT_EQ(builds, 3);
    // The same widget as before: a new build hands its item to the title already there instead of
    // replacing it.
    EXPECT_EQ(header.content(), title);
    EXPECT_EQ(title->item().text, QStringLiteral("纪念日"));
    EXPECT_EQ(title->styleNow().size, 18);
    EXPECT_EQ(title->styleNow().color, QColor(Qt::white));
    // The content starts under the status bar.
    EXPECT_EQ(title->geometry().top(), int(kStatusBar));
}

TEST(FlexibleTextItemWidget, StyleGrowsFromNoneToTheItemsStyle)
{
    FlexibleTextItem item;
    item.text = QStringLiteral("纪念日");
    item.textStyle.size = 20;
    item.textStyle.weight = 700;
    item.textStyle.color = QColor(255, 255, 255);
    FlexibleTextItemWidget start(item, 0);
    EXPECT_EQ(start.styleNow().size, 14);
    EXPECT_EQ(start.styleNow().weight, 400);
    EXPECT_EQ(start.styleNow().color.alpha(), 0);
    // The size is already the item's 20, not the 17 halfway from 14, while the colour's alpha is
    // at half.
    FlexibleTextItemWidget half(item, 0.5);
    EXPECT_EQ(half.styleNow().size, 20);
    EXPECT_NEAR(half.styleNow().color.alphaF(), 0.5, 0.01);
    FlexibleTextItemWidget end(item, 1);
    EXPECT_EQ(end.styleNow().weight, 700);
    EXPECT_EQ(end.styleNow().color, QColor(255, 255, 255));

    // Moves between two alignments; equal ones hold at every progress.
    item.expandedAlignment = QPointF(-1, 1);
    item.collapsedAlignment = QPointF(0, 0);
    // Both coordinates move in a straight line: halfway from (-1, 1) to (0, 0) is (-0.5, 0.5).
    EXPECT_EQ(XHeaderItem::alignmentValue(item, 0.5), QPointF(-0.5, 0.5));
    item.collapsedAlignment = item.expandedAlignment;
    EXPECT_EQ(XHeaderItem::alignmentValue(item, 0.3), item.expandedAlignment);
    EXPECT_EQ(XHeaderItem::paddingValue(item, 0.3), QMargins());

    QLabel plain;
    // A plain widget comes back as the same pointer, not wrapped in another.
    EXPECT_EQ(XWidget::transform(&plain, 0.5), &plain);
}

TEST(PinnedHeaderScrollView, CollapsingHeaderShrinksAsTheContentScrollsUnderIt)
{
    auto *header = new FlexibleHeaderDelegate({}, pictureBackground(), titleBuilder(), 200, kStatusBar);
    PinnedHeaderScrollView view(header, new SizedWidget(QSize(360, 2000)));
    view.resize(360, 600);
    view.show();
    // The content's top is 224 less the offset throughout, down to 224 - 800 = -576. The header's
    // height follows it only as far as 80, and from there the content slides on beneath the
    // header.
    const struct
    {
        int offset;
        int headerHeight;
        int contentTop;
        double progress;
    } cases[] = {{0, 224, 224, 0}, {72, 152, 152, 0.5}, {144, 80, 80, 1}, {800, 80, -576, 1}};
    for (const auto &entry : cases) {
        view.setScrollOffset(entry.offset);
        EXPECT_EQ(header->height(), entry.headerHeight) << entry.offset;
        EXPECT_EQ(view.content()->y(), entry.contentTop) << entry.offset;
        EXPECT_DOUBLE_EQ(header->progress(), entry.progress) << entry.offset;
    }
}

TEST(PinnedHeaderScrollView, FixedHeaderKeepsItsChildsHeight)
{
    auto *header = new MySliverHeaderDelegate(new SizedWidget(QSize(200, 44)));
    EXPECT_EQ(header->minExtent(), 44);
    EXPECT_EQ(header->maxExtent(), 44);
    PinnedHeaderScrollView view(header, new SizedWidget(QSize(360, 3000)));
    view.resize(360, 500);
    view.show();
    // 2544 is the last offset there is: header 44 plus content 3000, less the 500 visible.
    for (const int offset : {0, 30, 1000, 2544}) {
        view.setScrollOffset(offset);
        // The header takes the width of the viewport, not the 200 of its child.
        EXPECT_EQ(header->geometry(), QRect(0, 0, view.viewport()->width(), 44)) << offset;
        EXPECT_EQ(header->child()->height(), 44);
    }
    EXPECT_EQ(view.scrollOffset(), 44 + 3000 - 500);
}

TEST(PinnedHeaderScrollView, ContentPaintsUnderTheHeader)
{
    auto *content = new SizedWidget(QSize(300, 600));
    content->setAutoFillBackground(true);
    QPalette blue = content->palette();
    blue.setColor(QPalette::Window, Qt::blue);
    content->setPalette(blue);
    PinnedHeaderScrollView view(new MySliverHeaderDelegate(new SizedWidget(QSize(300, 44))), content);
    // Without a scroll bar the viewport keeps the full 300, the width the content is expected to
    // have.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(300, 200);
    view.show();
    view.setScrollOffset(100);
    EXPECT_EQ(content->geometry(), QRect(0, 44 - 100, 300, 600));
    // With the content's top at -56, row 120 of the view shows row 176 of the content, well within
    // its 600.
    EXPECT_EQ(view.grab().toImage().pixelColor(150, 120), QColor(Qt::blue));
}

} // namespace
