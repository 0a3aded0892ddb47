/*
 * Lays out a header, a content view and a shadow by hand inside the viewport. Scrolling, resizing
 * and layout requests all lead to relayout(), which reads the scroll bar, hands its value to the
 * header as the shrink offset and then places all three from that one number. The shadow reads the
 * header's elevation when it paints, and the header's signal makes it paint again.
 */
#include "widgets/sliver_header/pinned_header_scroll_view.h"

#include "widgets/sliver_header/pinned_header.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// The header's shadow: a soft band under it, darker the higher the header
// stands. It lets every press through to the content.
class PinnedHeaderScrollView::Shadow : public QWidget
{
public:
    Shadow(PinnedHeader *header, QWidget *parent)
        : QWidget(parent)
        , header_(header)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const double elevation = header_->elevation();
        if (elevation <= 0)
            return;
        QPainter painter(this);
        // Elevation 4 gives opacity 0.24 (alpha 61) over a band 8 high; elevation 1 gives 0.06
        // (alpha 15) over 2.
        const double reach = std::min(double(height()), elevation * 2);
        QLinearGradient band(0, 0, 0, reach);
        band.setColorAt(0, QColor(0, 0, 0, int(std::lround(std::min(0.28, 0.06 * elevation) * 255))));
        band.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(QRectF(0, 0, width(), reach), band);
    }

private:
    PinnedHeader *header_;
};

PinnedHeaderScrollView::PinnedHeaderScrollView(PinnedHeader *header, QWidget *content, QWidget *parent)
    : QAbstractScrollArea(parent)
    , header_(header)
    , content_(content)
{
    setFrameShape(QFrame::NoFrame);
    // The page shows through, and the content keeps the window role its
    // background was made for (a viewport would hand it the text-field role).
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_->setParent(viewport());
    header_->setParent(viewport());
    shadow_ = new Shadow(header_, viewport());
    content_->show();
    header_->show();
    shadow_->show();
    // The order of the two raises matters: the shadow ends up above the header, and both above the
    // content.
    header_->raise();
    shadow_->raise();
    content_->installEventFilter(this);
    verticalScrollBar()->setSingleStep(20);
    connect(header_, &PinnedHeader::elevationChanged, shadow_, qOverload<>(&QWidget::update));
    relayout();
}

int PinnedHeaderScrollView::scrollOffset() const
{
    return verticalScrollBar()->value();
}

void PinnedHeaderScrollView::setScrollOffset(int offset)
{
    verticalScrollBar()->setValue(offset);
}

int PinnedHeaderScrollView::contentHeight() const
{
    const int width = viewport()->width();
    const int height = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    // A view without a size hint reports -1, so zero is the floor.
    return std::max({0, height, content_->minimumSizeHint().height()});
}

QSize PinnedHeaderScrollView::sizeHint() const
{
    return QSize(std::max(content_->sizeHint().width(), header_->sizeHint().width()),
                 int(std::lround(header_->maxExtent())) + contentHeight());
}

void PinnedHeaderScrollView::relayout()
{
    // setRange() may clamp the bar's value, which calls back here through scrollContentsBy(); the
    // guard drops that nested pass.
    if (layingOut_)
        return;
    layingOut_ = true;
    const int width = viewport()->width();
    // A header shorter at its tallest than at its shortest keeps its shortest
    // height and the content starts under it.
    const double tallest = std::max(header_->maxExtent(), header_->minExtent());
    const int content = contentHeight();
    QScrollBar *bar = verticalScrollBar();
    // With a header of 256, content of 1000 and a viewport of 600 the range ends at 656, where the
    // content's bottom meets the viewport's.
    bar->setRange(0, std::max(0, int(std::lround(tallest)) + content - viewport()->height()));
    bar->setPageStep(viewport()->height());
    // Read only after setRange(), so that a value the new range has clamped is the one used below.
    const int offset = bar->value();
    header_->setShrinkOffset(offset);
    const int headerHeight = int(std::lround(header_->extent()));
    header_->setGeometry(0, 0, width, headerHeight);
    // The content moves by the full offset, the header shrinks only to its shortest. With extents
    // 256 and 112, offset 100 puts the header's bottom and the content's top at 156; offset 200
    // leaves the header at 112 and the content's top at 56, under it.
    content_->setGeometry(0, int(std::lround(tallest)) - offset, width, content);
    shadow_->setGeometry(0, headerHeight, width, kShadowRoom);
    layingOut_ = false;
}

void PinnedHeaderScrollView::scrollContentsBy(int, int)
{
    // The deltas are not needed, since positions come from the bar's absolute value.
    relayout();
}

void PinnedHeaderScrollView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

bool PinnedHeaderScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        relayout();
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool PinnedHeaderScrollView::viewportEvent(QEvent *event)
{
    // updateGeometry() on the header or the content posts its request to the parent when that has
    // no layout, so it arrives at the viewport rather than in eventFilter().
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QAbstractScrollArea::viewportEvent(event);
}
