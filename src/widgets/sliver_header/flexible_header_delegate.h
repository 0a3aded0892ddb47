#pragma once

#include "app/app_theme.h"
#include "widgets/sliver_header/pinned_header.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class AnimationController;
class QGraphicsOpacityEffect;

// Where a header item sits in its box: x and y from -1 (left, top) through
// 0 (centre) to 1 (right, bottom).
using HeaderAlignment = QPointF;

// What a collapsing header shows behind its content; it becomes a view only
// for a collapse progress (XWidget::transform).
struct HeaderBackground
{
    virtual ~HeaderBackground() = default;
};

// A picture while expanded that gives way to a plain colour as the header
// collapses.
struct MutableBackground : HeaderBackground
{
    // Taken over by the view made from it.
    QWidget *expandedBackground = nullptr;
    QColor collapsedColor;
    std::chrono::milliseconds duration {150};
};

// A piece of a collapsing header that moves between two places and changes
// with the collapse progress; it becomes a view only for a progress
// (XWidget::transform), never on its own.
struct FlexibleHeaderItem
{
    virtual ~FlexibleHeaderItem() = default;
    HeaderAlignment expandedAlignment;
    HeaderAlignment collapsedAlignment;
};

struct FlexibleTextItem : FlexibleHeaderItem
{
    QString text;
    TextStyleData textStyle;
};

// The two layers of a MutableBackground at a progress: the plain colour at
// opacity `progress` under the picture at 1 - `progress`; each opacity
// change runs over the background's duration.
class MutableBackgroundWidget : public QWidget
{
    Q_OBJECT
public:
    MutableBackgroundWidget(double progress, const MutableBackground &background, QWidget *parent = nullptr);

    void setProgress(double progress);
    double progress() const { return progress_; }
    QColor collapsedColor() const { return collapsedColor_; }
    // The opacities shown now (they trail a change of progress).
    double collapsedOpacity() const;
    double expandedOpacity() const;
    QWidget *expandedBackground() const { return expanded_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyOpacity();

    QColor collapsedColor_;
    QWidget *expanded_;
    QGraphicsOpacityEffect *fade_ = nullptr;
    AnimationController *controller_;
    double progress_ = 0;
    // The collapsed layer's opacity at the start and end of the running
    // change; the picture's is always the rest of 1.
    double from_ = 0;
    double to_ = 0;
};

// A FlexibleTextItem at a progress: its text in the style blended from none
// at 0 to the item's style at 1, in a box that moves to the item's alignment
// for the progress over 100 ms.
class FlexibleTextItemWidget : public QWidget
{
    Q_OBJECT
public:
    FlexibleTextItemWidget(const FlexibleTextItem &item, double progress, QWidget *parent = nullptr);

    static constexpr int kMoveMs = 100;

    const FlexibleTextItem &item() const { return item_; }
    double progress() const { return progress_; }
    // Takes the item and progress of a newer build, keeping the running move.
    void updateWith(const FlexibleTextItem &item, double progress);
    // The style at the progress: at 0 nothing of the item's style (the base
    // text of the header), at 1 all of it.
    TextStyleData styleNow() const;
    HeaderAlignment alignmentNow() const;
    QRectF textRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fontNow() const;

    FlexibleTextItem item_;
    double progress_;
    AnimationController *move_;
    HeaderAlignment moveFrom_;
    HeaderAlignment moveTo_;
};

namespace XWidget {

// A plain view is its own view at every progress.
QWidget *transform(QWidget *view, double progress);
FlexibleTextItemWidget *transform(const FlexibleTextItem &item, double progress, QWidget *parent = nullptr);
MutableBackgroundWidget *transform(const MutableBackground &background, double progress, QWidget *parent = nullptr);

} // namespace XWidget

namespace XHeaderItem {

// From the expanded alignment at 0 to the collapsed one at 1.
HeaderAlignment alignmentValue(const FlexibleHeaderItem &item, double progress);
// Header items have no margins of their own.
QMargins paddingValue(const FlexibleHeaderItem &item, double progress);

} // namespace XHeaderItem

// A pinned header that starts tall over a picture and shrinks, as the list
// scrolls under it, to a 56-point top bar below the status-bar inset; its
// background fades to a plain colour and its content follows the collapse
// progress (0 expanded, 1 collapsed).
class FlexibleHeaderDelegate : public PinnedHeader
{
    Q_OBJECT
public:
    // The content over the background for a progress. A builder may hand
    // back a view of the same kind as last time: the header keeps its own
    // and updates it, so running moves carry on.
    using Builder = std::function<QWidget *(QWidget *context, double progress)>;

    FlexibleHeaderDelegate(QList<QWidget *> actions, const MutableBackground &background, Builder builder,
                           double expandedHeight, double statusBarHeight, QWidget *parent = nullptr);

    static constexpr double kCollapsedHeight = 56;
    static constexpr double kExpandedElevation = 4;
    static constexpr double kCollapsedElevation = 1;
    static constexpr int kElevationMs = 200;

    // The collapse progress for a shrink offset. Without a collapse range
    // (an expanded height of at most the bar's) the header is collapsed.
    static double progressFor(double shrinkOffset, double expandedHeight);

    double expandedHeight() const { return expandedHeight_; }
    double statusBarHeight() const { return statusBarHeight_; }
    double minExtent() const override { return kCollapsedHeight + statusBarHeight_; }
    double maxExtent() const override { return expandedHeight_ + statusBarHeight_; }
    void setShrinkOffset(double shrinkOffset) override;
    double progress() const { return progress_; }
    double elevation() const override;
    // What the elevation is heading for.
    double targetElevation() const;

    MutableBackgroundWidget *backgroundWidget() const { return background_; }
    QWidget *content() const { return content_; }
    QWidget *topBar() const { return topBar_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildContent();
    void placeLayers();

    double expandedHeight_;
    double statusBarHeight_;
    Builder builder_;
    MutableBackgroundWidget *background_ = nullptr;
    QPointer<QWidget> content_;
    QWidget *topBar_ = nullptr;
    QList<QWidget *> actions_;
    AnimationController *lift_;
    double progress_ = 0;
    double elevationFrom_ = kExpandedElevation;
    double elevationTo_ = kExpandedElevation;
};
