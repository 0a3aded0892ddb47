/*
 * Draws a page header that shrinks with scrolling: a background fading to a plain colour, content
 * placed below the status bar and a bar of actions on top. The scroll offset becomes one progress,
 * 0 when expanded and 1 when collapsed, which the delegate passes to the background and the
 * content builder. Opacity, text alignment and elevation don't jump to their new targets while
 * visible but run there on animation controllers. Each keeps a start and a target and shows the
 * mix of both, so the start must be taken from the current mix before the target is replaced.
 */
#include "widgets/sliver_header/flexible_header_delegate.h"

#include "app/zy_context_extensions.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/text_styles.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using std::lerp;

// Stands beside std::lerp so that unqualified calls work for numbers and points alike. Each axis
// is mixed by itself: (0, 0) to (10, 20) at 0.25 gives (2.5, 5).
QPointF lerp(const QPointF &from, const QPointF &to, double t)
{
    return QPointF(std::lerp(from.x(), to.x(), t), std::lerp(from.y(), to.y(), t));
}

// The header's own text before any item style applies.
constexpr int kBaseTextSize = 14;
constexpr int kBaseTextWeight = 400;

} // namespace

// ---------------------------------------------------------------------------

MutableBackgroundWidget::MutableBackgroundWidget(double progress, const MutableBackground &background, QWidget *parent)
    : QWidget(parent)
    , collapsedColor_(background.collapsedColor)
    , expanded_(background.expandedBackground)
    , controller_(new AnimationController(background.duration, this))
    , progress_(std::clamp(progress, 0.0, 1.0))
    , from_(progress_)
    , to_(progress_)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (expanded_) {
        // From here on this widget owns the picture and deletes it with itself, so one background
        // description can't serve two live widgets.
        expanded_->setParent(this);
        fade_ = new QGraphicsOpacityEffect(expanded_);
        expanded_->setGraphicsEffect(fade_);
    }
    connect(controller_, &AnimationController::valueChanged, this, [this] { applyOpacity(); });
    applyOpacity();
}

void MutableBackgroundWidget::setProgress(double progress)
{
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == progress_)
        return;
    progress_ = progress;
    // A change starts from the opacity shown now; before the header is on
    // screen there is nothing to fade from.
    from_ = collapsedOpacity();
    // Replaced only after from_ was read, since collapsedOpacity() uses both. If 0.5 is shown when
    // the progress becomes 0.8, the fade runs from 0.5 to 0.8.
    to_ = progress_;
    if (isVisible()) {
        controller_->forward(0.0);
    } else {
        controller_->setValue(1);
        from_ = to_;
    }
    applyOpacity();
}

double MutableBackgroundWidget::collapsedOpacity() const
{
    return lerp(from_, to_, controller_->value());
}

double MutableBackgroundWidget::expandedOpacity() const
{
    return 1 - collapsedOpacity();
}

void MutableBackgroundWidget::applyOpacity()
{
    // fade_ exists only together with a picture, so it may be used only inside this test.
    if (expanded_) {
        const double opacity = expandedOpacity();
        // A picture that is practically clear is hidden and costs no drawing.
        expanded_->setVisible(opacity > 0.001);
        // Fully shown, the picture is drawn directly and stays sharp.
        fade_->setEnabled(opacity < 0.999);
        fade_->setOpacity(opacity);
    }
    update();
}

void MutableBackgroundWidget::resizeEvent(QResizeEvent *)
{
    if (expanded_)
        expanded_->setGeometry(rect());
}

void MutableBackgroundWidget::paintEvent(QPaintEvent *)
{
    // The colour is painted by the widget itself and so lies under the picture, which is its
    // child.
    const double opacity = collapsedOpacity();
    if (opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.fillRect(rect(), collapsedColor_);
}

// ---------------------------------------------------------------------------

FlexibleTextItemWidget::FlexibleTextItemWidget(const FlexibleTextItem &item, double progress, QWidget *parent)
    : QWidget(parent)
    , item_(item)
    , progress_(std::clamp(progress, 0.0, 1.0))
    , move_(new AnimationController(std::chrono::milliseconds(kMoveMs), this))
    , moveFrom_(XHeaderItem::alignmentValue(item, progress_))
    , moveTo_(moveFrom_)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The move starts out finished: the text rests at its alignment until updateWith brings a
    // different one.
    move_->setValue(1);
    connect(move_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
}

void FlexibleTextItemWidget::updateWith(const FlexibleTextItem &item, double progress)
{
    item_ = item;
    progress_ = std::clamp(progress, 0.0, 1.0);
    const HeaderAlignment target = XHeaderItem::alignmentValue(item_, progress_);
    // An unchanged target leaves a running move alone; restarting it at each scroll step would
    // keep the text from arriving.
    if (target != moveTo_) {
        moveFrom_ = alignmentNow();
        moveTo_ = target;
        if (isVisible())
            move_->forward(0.0);
        else
            move_->setValue(1);
    }
    // The text or its font may have changed, and sizeHint() depends on both.
    updateGeometry();
    update();
}

HeaderAlignment FlexibleTextItemWidget::alignmentNow() const
{
    return lerp(moveFrom_, moveTo_, move_->value());
}

TextStyleData FlexibleTextItemWidget::styleNow() const
{
    const double t = progress_;
    const TextStyleData &target = item_.textStyle;
    TextStyleData style;
    // Sizes and families switch half-way; weights step through the hundreds;
    // the colour comes in as the item's colour growing from clear.
    style.size = t < 0.5 ? kBaseTextSize : target.size;
    style.family = t < 0.5 ? QString() : target.family;
    // From 400 towards 700, progress 0.4 gives 520 and so 500, while 0.6 gives 580 and so 600.
    style.weight = int(std::lround(std::lerp(double(kBaseTextWeight), double(target.weight), t) / 100.0)) * 100;
    style.letterSpacing = target.letterSpacing * t;
    if (target.color.isValid()) {
        style.color = target.color;
        // An item with its own colour is therefore invisible at progress 0, and one without a
        // colour is visible at every progress.
        style.color.setAlphaF(float(target.color.alphaF() * t));
    } else {
        style.color = ZyContextExtensions::color87(this);
    }
    return style;
}

QFont FlexibleTextItemWidget::fontNow() const
{
    return fontOfStyle(styleNow(), font());
}

QRectF FlexibleTextItemWidget::textRect() const
{
    const QMargins padding = XHeaderItem::paddingValue(item_, progress_);
    const QRectF box = QRectF(rect()).marginsRemoved(padding);
    const QFontMetricsF metrics(fontNow());
    const QSizeF text(metrics.horizontalAdvance(item_.text), metrics.height());
    const HeaderAlignment alignment = alignmentNow();
    // Alignment runs from -1 at the left or top over 0 in the middle to 1 at the right or bottom.
    // With a box 300 wide and a text of 100, these give offsets of 0, 100 and 200. A text wider
    // than its box sticks out, when centred equally on both sides.
    return QRectF(QPointF(box.left() + (box.width() - text.width()) / 2 * (1 + alignment.x()),
                          box.top() + (box.height() - text.height()) / 2 * (1 + alignment.y())),
                  text);
}

QSize FlexibleTextItemWidget::sizeHint() const
{
    const QFontMetrics metrics(fontNow());
    return QSize(metrics.horizontalAdvance(item_.text), metrics.height());
}

void FlexibleTextItemWidget::paintEvent(QPaintEvent *)
{
    if (item_.text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TextStyleData style = styleNow();
    QFont font = fontOfStyle(style, this->font());
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    painter.setFont(font);
    painter.setPen(style.color);
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item_.text);
}

// ---------------------------------------------------------------------------

QWidget *XWidget::transform(QWidget *view, double)
{
    // A plain widget doesn't follow the progress; it comes back untouched and keeps its parent.
    return view;
}

FlexibleTextItemWidget *XWidget::transform(const FlexibleTextItem &item, double progress, QWidget *parent)
{
    return new FlexibleTextItemWidget(item, progress, parent);
}

MutableBackgroundWidget *XWidget::transform(const MutableBackground &background, double progress, QWidget *parent)
{
    return new MutableBackgroundWidget(progress, background, parent);
}

HeaderAlignment XHeaderItem::alignmentValue(const FlexibleHeaderItem &item, double progress)
{
    if (item.expandedAlignment == item.collapsedAlignment)
        return item.expandedAlignment;
    // The clamp keeps the result between the two alignments: from (-1, 1) to (0, 0) at 0.5 it is
    // (-0.5, 0.5).
    return lerp(item.expandedAlignment, item.collapsedAlignment, std::clamp(progress, 0.0, 1.0));
}

QMargins XHeaderItem::paddingValue(const FlexibleHeaderItem &, double)
{
    return {};
}

// ---------------------------------------------------------------------------

FlexibleHeaderDelegate::FlexibleHeaderDelegate(QList<QWidget *> actions, const MutableBackground &background,
                                               Builder builder, double expandedHeight, double statusBarHeight,
                                               QWidget *parent)
    : PinnedHeader(parent)
    , expandedHeight_(expandedHeight)
    , statusBarHeight_(statusBarHeight)
    , builder_(std::move(builder))
    , actions_(std::move(actions))
    , lift_(new AnimationController(std::chrono::milliseconds(kElevationMs), this))
{
    // Comes first because the elevation, the background and the content all start from this
    // progress.
    progress_ = progressFor(0, expandedHeight_);
    elevationFrom_ = elevationTo_ = targetElevation();
    lift_->setValue(1);
    connect(lift_, &AnimationController::valueChanged, this, &PinnedHeader::elevationChanged);

    // The top bar: transparent, nothing at its start and no title, the
    // actions at its end.
    topBar_ = new QWidget(this);
    auto *bar = new QHBoxLayout(topBar_);
    bar->setContentsMargins(4, 0, 4, 0);
    bar->setSpacing(0);
    bar->addStretch(1);
    for (QWidget *action : actions_)
        bar->addWidget(action, 0, Qt::AlignVCenter);

    // Made after the top bar and before the content, because buildContent() stacks the content
    // under the bar and its call of placeLayers() uses both.
    background_ = XWidget::transform(background, progress_, this);
    buildContent();
    // Needed even after buildContent(), which returns before placing anything when there is no
    // builder or it built nothing.
    placeLayers();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

double FlexibleHeaderDelegate::progressFor(double shrinkOffset, double expandedHeight)
{
    const double range = expandedHeight - kCollapsedHeight;
    // A header no taller than its collapsed height can't shrink. It counts as collapsed, and the
    // division below is avoided.
    if (range <= 0)
        return 1;
    // With a range of 100, an offset of 25 gives 0.25, -10 gives 0 and 250 gives 1.
    return std::min(std::max(0.0, shrinkOffset), range) / range;
}

void FlexibleHeaderDelegate::setShrinkOffset(double shrinkOffset)
{
    PinnedHeader::setShrinkOffset(shrinkOffset);
    const double progress = progressFor(shrinkOffset, expandedHeight_);
    // Scrolling on past the collapsed state keeps the progress at 1, so the builder isn't run
    // again for it.
    if (progress == progress_)
        return;
    progress_ = progress;
    background_->setProgress(progress_);
    buildContent();
    const double target = targetElevation();
    // The target changes only when the header becomes fully collapsed or leaves that state, so the
    // lift doesn't restart at every scroll step.
    if (target != elevationTo_) {
        elevationFrom_ = elevation();
        elevationTo_ = target;
        if (isVisible())
            lift_->forward(0.0);
        else
            lift_->setValue(1);
        Q_EMIT elevationChanged();
    }
}

double FlexibleHeaderDelegate::targetElevation() const
{
    // progressFor() caps the offset at the range and divides by it, so the collapsed end is
    // exactly 1 and the comparison needs no tolerance.
    return progress_ >= 1 ? kCollapsedElevation : kExpandedElevation;
}

double FlexibleHeaderDelegate::elevation() const
{
    return lerp(elevationFrom_, elevationTo_, lift_->value());
}

void FlexibleHeaderDelegate::buildContent()
{
    if (!builder_)
        return;
    QWidget *built = builder_(this, progress_);
    // A builder may return the same widget each time; it then stays as it is, and the builder has
    // to apply the progress itself.
    if (built == content_)
        return;
    // The same kind as before: the shown one takes the new build over.
    auto *shownText = qobject_cast<FlexibleTextItemWidget *>(content_.data());
    auto *builtText = qobject_cast<FlexibleTextItemWidget *>(built);
    if (shownText && builtText) {
        // Keeping the shown widget lets its alignment move run on. A new one starts at its target,
        // so the text would jump. The new build only carries the item and progress over.
        shownText->updateWith(builtText->item(), builtText->progress());
        delete builtText;
        return;
    }
    // The header owns its content and deletes it on replacement, so a builder must not return a
    // widget that has already been replaced.
    delete content_.data();
    content_ = built;
    if (content_) {
        // The parent comes first: stackUnder() works among siblings, and setParent() hides the
        // widget, hence the show() after it. Below the bar, the content can't cover the actions.
        content_->setParent(this);
        content_->stackUnder(topBar_);
        content_->show();
    }
    placeLayers();
}

void FlexibleHeaderDelegate::placeLayers()
{
    const int statusBar = int(std::lround(statusBarHeight_));
    background_->setGeometry(rect());
    // With a status bar of 24 and a header of 200 the content gets 176, and never less than 0. The
    // background, in contrast, reaches under the status bar.
    if (content_)
        content_->setGeometry(0, statusBar, width(), std::max(0, height() - statusBar));
    topBar_->setGeometry(0, statusBar, width(), int(kCollapsedHeight));
    background_->lower();
    topBar_->raise();
}

void FlexibleHeaderDelegate::resizeEvent(QResizeEvent *)
{
    // The layers have no layout of their own, so each change of the header's size must place them
    // again.
    placeLayers();
}

void FlexibleHeaderDelegate::paintEvent(QPaintEvent *)
{
    // The surface under the layers, showing through while both background
    // layers are part-way.
    QPainter painter(this);
    // With an opaque picture and colour, both at 0.5, a quarter of this surface still shows: 0.5
    // times 0.5.
    painter.fillRect(rect(), AppTheme::instance().installed().canvas);
}
