/*
 * Shows dialogs inside a window as stacked child widgets instead of separate windows. A host lies
 * over the window's root view and keeps the routes in opening order; a route paints the barrier
 * and shadow, holds one frame (a box or a full page) and drives its motion. Constructing a route
 * adds it to the host, sizes the frame, takes the keyboard and starts the opening motion. close()
 * stores the result in the completion, hands focus back and starts the closing motion, whose end
 * deletes the route, and the destructor makes the host forget it. Escape, barrier clicks and the
 * default back button go through requestDismiss(), which may ask a guard first, while close() asks
 * nobody.
 */
#include "widgets/dialogs/zy_dialog_route.h"

#include "app/app_theme.h"
#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "widgets/box_shadow.h"
#include "widgets/device_clip.h"
#include "widgets/place_theme.h"
#include "widgets/zy_icon_button.h"

#include <QApplication>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>

namespace {

// Milliseconds for a motion, not scaled by distance: a dialog closed when half open still takes
// the full 120.
constexpr int kOpenMs = 160;
constexpr int kCloseMs = 120;
// How small the box starts and ends its motion.
constexpr double kStartScale = 0.94;
// The gap between the last title-bar action and the bar's end.
constexpr int kActionsEndSpace = 8;
// Name of the dynamic property that marks a button as the one pressDefaultButton() presses for
// Return.
constexpr const char *kDefaultButtonProperty = "zyDialogDefaultButton";

// Whether a dimension is a real limit rather than "unbounded".
bool isBounded(double value)
{
    return std::isfinite(value);
}

// The limits shrunk to what a window of `size` can show.
SizeLimits fittedToWindow(SizeLimits limits, const QSize &size)
{
    // The maxima shrink first and then cap the minima, so min <= max holds afterwards, as
    // std::clamp in sizeWithin() requires. With a fixed width of 400 in a window 300 wide, the
    // maximum becomes 300 and then the minimum does too.
    limits.maxWidth = std::min(limits.maxWidth, double(size.width()));
    limits.maxHeight = std::min(limits.maxHeight, double(size.height()));
    limits.minWidth = std::min(limits.minWidth, limits.maxWidth);
    limits.minHeight = std::min(limits.minHeight, limits.maxHeight);
    return limits;
}

// A single line of title text, elided when the bar is narrow.
class DialogTitleText : public QWidget
{
public:
    DialogTitleText(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr)
        : QWidget(parent)
        , text_(text)
        , color_(color)
    {
        setObjectName(QStringLiteral("ZyDialogTitle"));
        setFont(font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QString text() const { return text_; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Rounded up, because a width cut down to the pixel below would elide the title even where
        // there is room for it.
        return QSize(int(std::ceil(metrics.horizontalAdvance(text_))), int(std::ceil(metrics.height())));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(color_);
        // Eliding happens at paint time from the current width, so text() keeps returning the
        // whole title.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text_, Qt::ElideRight, width()));
    }

private:
    QString text_;
    QColor color_;
};

// The page of a dialog that covers the window: the page colour, the title
// bar when it has one, and the content in the rest.
class FullscreenDialogPage : public QWidget
{
public:
    FullscreenDialogPage(ZyDialogTitleBar *titleBar, QWidget *content, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("ZyFullscreenDialogPage"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (titleBar)
            column->addWidget(titleBar);
        // The stretch of 1 gives the content all the height that the title bar, fixed in height,
        // leaves over.
        column->addWidget(content, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
    }
};

// Whether `widget` grows along `orientation` when given room.
bool expands(QWidget *widget, Qt::Orientation orientation)
{
    // A layout item also counts what the widget's own layout wants, which the size policy alone
    // would not show. It treats a hidden widget as empty, so the content has to be shown before it
    // is measured.
    const QWidgetItem item(widget);
    return item.expandingDirections() & orientation;
}

} // namespace

// An empty `outline` means the frame is not clipped; the fullscreen page uses it that way.
ZyDialogBoxEffect::ZyDialogBoxEffect(QWidget *frame, std::function<QPainterPath()> outline)
    : QGraphicsEffect(frame)
    , frame_(frame)
    , outline_(std::move(outline))
{
}

void ZyDialogBoxEffect::setProgress(double progress)
{
    progress_ = progress;
    // A frame with an outline needs its clip at rest too, so the effect stays on. Without one it
    // switches off at progress 1 and the page paints directly.
    setEnabled(outline_ || progress_ < 1);
    update();
}

void ZyDialogBoxEffect::draw(QPainter *painter)
{
    QPoint offset;
    // The source is fetched in device coordinates, so the shape, the centre and the final
    // transform below all have to be in device coordinates as well.
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull())
        return;
    const QTransform toDevice = painter->worldTransform();
    const QImage layer = outline_ ? clippedToShape(source, offset, toDevice, outline_()) : source.toImage();
    painter->save();
    QTransform motion;
    if (progress_ < 1) {
        // Progress 0 gives 0.94 and progress 0.5 gives 0.94 + 0.06 * 0.5 = 0.97, reaching full
        // size at 1.
        const double scale = kStartScale + (1 - kStartScale) * progress_;
        const QPointF centre = toDevice.map(QRectF(frame_->rect()).center());
        // Moves the frame's centre to the origin, scales, and moves it back, so the box grows from
        // its middle and not from its top left corner.
        motion = QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(scale, scale)
            * QTransform::fromTranslate(centre.x(), centre.y());
    }
    // Replaces the painter's transform instead of adding to it: the layer is already in device
    // coordinates and would otherwise be transformed twice.
    painter->setWorldTransform(motion);
    // Multiplied in, so an opacity the painter already carries is kept.
    painter->setOpacity(painter->opacity() * progress_);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(offset, layer);
    painter->restore();
}

void repaintOpaqueDescendants(QWidget *view)
{
    // The search is recursive, so deeply nested views are covered too. The route calls this after
    // each change of the effect's progress.
    for (QWidget *part : view->findChildren<QWidget *>()) {
        if (part->isVisible() && (part->autoFillBackground() || part->testAttribute(Qt::WA_OpaquePaintEvent)))
            part->update();
    }
}

void adoptChild(QWidget *child, QWidget *parent)
{
    // isHidden() is also true of a widget that was never shown, so the attribute tells a
    // deliberate hide() apart from that. Both must be read before setParent(), which hides the
    // child itself.
    const bool hiddenOnPurpose = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
    child->setParent(parent);
    if (!hiddenOnPurpose)
        child->show();
}

SizeLimits resolveConstraints(const std::optional<SizeLimits> &candidate,
                              std::optional<ZyDialogConstraintsType> constraintsType, double windowHeight)
{
    // Limits given by the caller win as a whole; neither the type nor the window height is mixed
    // into them.
    if (candidate)
        return *candidate;
    // Leaves 100 pixels of the window free: a height of 700 allows 600, and one under 100 allows 0
    // rather than a negative maximum.
    const double maxHeight = std::max(0.0, windowHeight - 100);
    if (constraintsType == ZyDialogConstraintsType::fixed400x70)
        return SizeLimits {400, 400, 0, maxHeight};
    return SizeLimits {0, 400, 0, maxHeight};
}

void ZyDialogCompletion::finish(std::optional<QVariant> result)
{
    // The first result wins. A later call, such as one from a route destroyed after closing,
    // changes nothing.
    if (isFinished_)
        return;
    isFinished_ = true;
    result_ = std::move(result);
    // The result is stored at once but the signal waits for the event loop, so the listener never
    // runs in the middle of close() or of a route's destructor. If the completion is destroyed
    // before that, Qt drops the queued call.
    QMetaObject::invokeMethod(
        this,
        [this] {
            delivered_ = true;
            Q_EMIT finished();
        },
        Qt::QueuedConnection);
}

ZyDialogTitleBar::ZyDialogTitleBar(QWidget *leading, double leadingWidth, QWidget *title, QList<QWidget *> actions,
                                   QWidget *parent)
    : QWidget(parent)
    , leading_(leading)
    , leadingWidth_(leadingWidth)
    , title_(title)
    , fixedActions_(std::move(actions))
{
    setObjectName(QStringLiteral("ZyDialogTitleBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (QWidget *part : QList<QWidget *> {leading_, title_} + fixedActions_) {
        if (part)
            adoptChild(part, this);
    }
}

QList<QWidget *> ZyDialogTitleBar::actions() const
{
    // Notified actions come first and so stand to the left of the fixed ones. Those destroyed
    // elsewhere have become null pointers and are left out.
    QList<QWidget *> all;
    for (const QPointer<QWidget> &action : notifiedActions_) {
        if (action)
            all.append(action);
    }
    return all + fixedActions_;
}

void ZyDialogTitleBar::setNotifiedActions(const QList<QWidget *> &actions)
{
    // The bar owns the actions it is given: one missing from the new list is destroyed and cannot
    // be offered again later, while one in both lists is kept. It is hidden at once but deleted
    // through the event loop, so an action whose own click changes the list is not destroyed
    // during that click.
    for (const QPointer<QWidget> &old : std::as_const(notifiedActions_)) {
        if (old && !actions.contains(old.data())) {
            old->hide();
            old->deleteLater();
        }
    }
    notifiedActions_.clear();
    for (QWidget *action : actions) {
        if (!action)
            continue;
        action->setParent(this);
        action->show();
        notifiedActions_.append(action);
    }
    // The bar's size need not change here, so no resize event can be relied on to place the new
    // actions.
    layoutParts();
    updateGeometry();
}

QSize ZyDialogTitleBar::sizeHint() const
{
    int width = int(std::ceil(leadingWidth_)) + kTitleSpacing;
    if (title_)
        width += title_->sizeHint().width() + kTitleSpacing;
    for (QWidget *action : actions())
        width += action->sizeHint().width();
    return QSize(width + kActionsEndSpace, kHeight);
}

QSize ZyDialogTitleBar::minimumSizeHint() const
{
    return QSize(0, kHeight);
}

void ZyDialogTitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ZyDialogTitleBar::layoutParts()
{
    const int slot = int(std::round(leadingWidth_));
    const auto centredVertically = [](QWidget *part, int x, int width) {
        // A part that asks for more than the bar's height is cut to it, which keeps the y position
        // from going negative.
        const int height = std::min(part->sizeHint().height(), kHeight);
        part->setGeometry(x, (kHeight - height) / 2, width, height);
    };
    if (leading_) {
        // The leading view is centred in its slot and never wider than it: a hint of 40 in a slot
        // of 56 puts it at x = 8.
        const int width = std::min(leading_->sizeHint().width(), slot);
        centredVertically(leading_, (slot - width) / 2, width);
    }
    // `end` is the left edge of what has been placed so far, moving leftwards. In a bar 300 wide
    // with two actions of 40 it starts at 292, the last action goes to 252 and the first to 212.
    int end = width() - kActionsEndSpace;
    const QList<QWidget *> trailing = actions();
    for (auto it = trailing.crbegin(); it != trailing.crend(); ++it) {
        const int width = (*it)->sizeHint().width();
        end -= width;
        centredVertically(*it, end, width);
    }
    if (title_) {
        const int start = (leading_ ? slot : 0) + kTitleSpacing;
        // The title gets what remains between the leading slot and the first action, so it must be
        // placed after them. When nothing remains its width is 0.
        centredVertically(title_, start, std::max(0, end - kTitleSpacing - start));
    }
}

ZyDialogBox::ZyDialogBox(ZyDialogTitleBar *titleBar, QWidget *content, const ZyDialogStyle &style, QWidget *parent)
    : QWidget(parent)
    , titleBar_(titleBar)
    , content_(content)
    , style_(style)
{
    setObjectName(QStringLiteral("ZyDialogBox"));
    if (titleBar_)
        adoptChild(titleBar_, this);
    adoptChild(content_, this);
    if (style_.bodyStyle)
        content_->setFont(style_.bodyStyle->applied(content_->font()));
    if (style_.bodyStyle && style_.bodyStyle->color)
        ZyTapSurface::setTextColors(content_, *style_.bodyStyle->color, ZyContextExtensions::color38(this));
}

BoxDecoration ZyDialogBox::decoration() const
{
    return style_.decoration.value_or(BoxDecoration {});
}

QPainterPath ZyDialogBox::outline() const
{
    // The same path fills the box and clips its content in the effect, so the two edges coincide.
    return decoration().cornerRadii().path(QRectF(rect()));
}

QMargins ZyDialogBox::padding() const
{
    return style_.padding.value_or(QMargins());
}

QMargins ZyDialogBox::titlePadding() const
{
    return style_.titlePadding.value_or(QMargins());
}

QMargins ZyDialogBox::bodyPadding() const
{
    return style_.bodyPadding.value_or(QMargins());
}

int ZyDialogBox::titleHeight() const
{
    if (!titleBar_)
        return 0;
    const QMargins around = titlePadding();
    // Used both to measure the box and to lay it out; the two would drift apart if either added up
    // the title's height by itself.
    return ZyDialogTitleBar::kHeight + around.top() + around.bottom();
}

int ZyDialogBox::contentHeightFor(int width) const
{
    if (!content_)
        return 0;
    // Content that wraps gets taller as it gets narrower, so its height is asked for at the real
    // width where it supports that.
    const QWidgetItem item(content_);
    if (item.hasHeightForWidth())
        return item.heightForWidth(width);
    return item.sizeHint().height();
}

// Works out the width first, because the content's height can depend on it. `limits` must have
// each minimum no larger than its maximum, which fittedToWindow() ensures.
QSize ZyDialogBox::sizeWithin(const SizeLimits &limits) const
{
    if (!content_)
        return size();
    const QMargins outer = padding();
    const QMargins title = titlePadding();
    const QMargins body = bodyPadding();
    const QWidgetItem item(content_);
    int preferredWidth = item.sizeHint().width() + body.left() + body.right();
    if (titleBar_)
        preferredWidth = std::max(preferredWidth, titleBar_->sizeHint().width() + title.left() + title.right());
    preferredWidth += outer.left() + outer.right();
    double width = preferredWidth;
    // Content that wants to grow takes the whole allowed width, other content only what it asks
    // for: with a maximum of 400 and a preferred width of 300, the box is 400 or 300 wide.
    if (expands(content_, Qt::Horizontal) && isBounded(limits.maxWidth))
        width = limits.maxWidth;
    width = std::clamp(width, limits.minWidth, limits.maxWidth);
    const int boxWidth = int(std::floor(width));

    // Takes off the same margins resizeEvent() does, so the height is measured for the width the
    // content will really get.
    const int contentWidth = std::max(0, boxWidth - outer.left() - outer.right() - body.left() - body.right());
    double height
        = outer.top() + outer.bottom() + titleHeight() + body.top() + body.bottom() + contentHeightFor(contentWidth);
    if (expands(content_, Qt::Vertical) && isBounded(limits.maxHeight))
        height = limits.maxHeight;
    height = std::clamp(height, limits.minHeight, limits.maxHeight);
    // Rounded down, so a fractional maximum is not exceeded.
    return QSize(boxWidth, int(std::floor(height)));
}

void ZyDialogBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const BoxDecoration look = decoration();
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(outline());
    if (look.border.isValid() && look.border.alpha() > 0) {
        // A stroke is centred on its path, so the path moves inwards by half the border. A border
        // 2 wide runs 1 inside the edge and stays wholly within the widget, and the corner radii
        // shrink to match.
        const double half = look.borderWidth / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(look.border, look.borderWidth));
        painter.drawPath(look.cornerRadii().grown(-half).path(QRectF(rect()).adjusted(half, half, -half, -half)));
    }
}

void ZyDialogBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Mirrors the sums in sizeWithin(): outer padding, then the title with its padding, then the
    // body. A margin changed in one has to change in the other.
    const QRect inner = rect().marginsRemoved(padding());
    int top = inner.top();
    if (titleBar_) {
        const QMargins around = titlePadding();
        titleBar_->setGeometry(inner.left() + around.left(), top + around.top(),
                               std::max(0, inner.width() - around.left() - around.right()), ZyDialogTitleBar::kHeight);
        top += titleHeight();
    }
    const QMargins body = bodyPadding();
    if (content_)
        content_->setGeometry(inner.left() + body.left(), top + body.top(),
                              std::max(0, inner.width() - body.left() - body.right()),
                              std::max(0, inner.bottom() + 1 - top - body.top() - body.bottom()));
}

ZyDialogHost::ZyDialogHost(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ZyDialogHost"));
    // With no dialog open, presses must go through to the page; add() and refresh() switch this as
    // routes come and go.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(parent->rect());
    // No layout manages the host, so it watches its parent's resizes to keep covering it. `parent`
    // must not be null.
    parent->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { keepFocusInside(now); });
    hide();
}

ZyDialogHost::~ZyDialogHost()
{
    // The routes go while the host is whole: each tells its caller it was
    // closed without a result.
    isDestroying_ = true;
    // Each route's destructor calls forget(). With isDestroying_ set that returns at once, so the
    // list is not changed while this loop walks it.
    for (const QPointer<ZyDialogRoute> &route : std::as_const(routes_))
        delete route.data();
}

// Finds the host for the window `context` is in, with at most one made per parent. Without
// `create`, null means that no host exists there yet.
ZyDialogHost *ZyDialogHost::of(const QWidget *context, bool create)
{
    if (!context)
        return nullptr;
    QWidget *window = context->window();
    // The window's root view also carries the toasts and the loading
    // overlay; sharing it keeps those above the dialogs.
    QWidget *root = overlayHost();
    // The shared root view serves only contexts in its own window; a context in another window
    // gets a host directly on that window.
    QWidget *parent = root && root->window() == window ? root : window;
    if (auto *host = parent->findChild<ZyDialogHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return create ? new ZyDialogHost(parent) : nullptr;
}

QList<ZyDialogRoute *> ZyDialogHost::routes() const
{
    // Oldest first and without closing routes, so top() is the newest dialog that still takes
    // input.
    QList<ZyDialogRoute *> open;
    for (const QPointer<ZyDialogRoute> &route : routes_) {
        if (route && !route->isClosing())
            open.append(route);
    }
    return open;
}

ZyDialogRoute *ZyDialogHost::top() const
{
    const QList<ZyDialogRoute *> open = routes();
    return open.isEmpty() ? nullptr : open.last();
}

// Called from the route's constructor. The route gets its size before it is shown, and the host
// starts taking presses.
void ZyDialogHost::add(ZyDialogRoute *route)
{
    routes_.append(route);
    route->setGeometry(rect());
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    show();
    raise();
    route->show();
    route->raise();
}

void ZyDialogHost::forget(ZyDialogRoute *route)
{
    if (isDestroying_)
        return;
    // A route calls this from its own destructor, when its QPointer is not cleared yet, so it has
    // to be matched by address as well as by null.
    routes_.removeIf([route](const QPointer<ZyDialogRoute> &open) { return !open || open.data() == route; });
    refresh();
}

void ZyDialogHost::refresh()
{
    if (isDestroying_)
        return;
    routes_.removeAll(QPointer<ZyDialogRoute>());
    // Closing dialogs still take presses over the page until they are gone.
    setAttribute(Qt::WA_TransparentForMouseEvents, routes_.isEmpty());
    if (routes_.isEmpty())
        hide();
}

bool ZyDialogHost::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still reaches the parent.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ZyDialogHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Closing routes are resized too, so their barrier covers the window until they are gone.
    for (const QPointer<ZyDialogRoute> &route : std::as_const(routes_)) {
        if (route)
            route->setGeometry(rect());
    }
}

void ZyDialogHost::keepFocusInside(QWidget *now)
{
    // Nothing to do when focus left the application, when no dialog is open, or when focus is
    // already inside the top one.
    ZyDialogRoute *route = top();
    if (!now || !route || now == route || route->isAncestorOf(now))
        return;
    QWidget *root = parentWidget();
    // Focus in another window is left alone. This check also guarantees that the walk up to a
    // direct child of `root` below comes to an end.
    if (!root->isAncestorOf(now))
        return;
    // Views stacked above the dialogs (toasts) may keep what they take.
    QWidget *branch = now;
    while (branch->parentWidget() != root)
        branch = branch->parentWidget();
    // Qt keeps sibling widgets in stacking order, lowest first, so a smaller index means beneath
    // the dialogs. `branch == this` is a lower dialog in this host, which loses the focus as well.
    const QObjectList &stacked = root->children();
    if (branch == this || stacked.indexOf(branch) < stacked.indexOf(this))
        route->takeFocus();
}

ZyDialogRoute::ZyDialogRoute(ZyDialogHost *host, const QWidget *context, QWidget *content, ZyDialogOptions options,
                             ZyDialogCompletion *completion)
    : QWidget(host)
    , options_(std::move(options))
    , completion_(completion)
    , content_(content)
    , motion_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ZyDialogRoute"));
    QWidget *root = host->parentWidget();
    // Read before the dialog takes the keyboard; close() gives the focus back to this widget.
    focusBefore_ = root->window()->focusWidget();
    // The dialog keeps the appearance its caller's place has, also where
    // that place forces one of its own.
    const QWidget *place = context ? context : root;
    if (ZyContextExtensions::isDarkAt(place) != ZyContextExtensions::isDarkAt(root))
        ZyContextExtensions::setPlaceDark(this, ZyContextExtensions::isDarkAt(place));
    // Fullscreen wins over showHeader; without either the content stands in a bare box.
    form_ = options_.fullscreen ? Form::fullscreen : options_.showHeader ? Form::titled : Form::bare;
    barrierColor_ = options_.barrierColor.value_or(ZyContextExtensions::barrierColor(place));

    if (form_ == Form::fullscreen) {
        const bool hasHeader = options_.showHeader && options_.showFullscreenDialogHeader;
        titleBar_ = hasHeader ? buildTitleBar() : nullptr;
        frame_ = new FullscreenDialogPage(titleBar_, content_, this);
        effect_ = new ZyDialogBoxEffect(frame_, {});
    } else {
        if (form_ == Form::titled)
            titleBar_ = buildTitleBar();
        auto *box = new ZyDialogBox(titleBar_, content_, boxStyle(), this);
        frame_ = box;
        // The outline is asked for at each draw, so the clip follows the box when its size
        // changes.
        effect_ = new ZyDialogBoxEffect(box, [box] { return box->outline(); });
        // The key names the whole box when there is a title bar, but the content itself in the
        // bare form.
        if (options_.contentDialogKey)
            *options_.contentDialogKey->named_ = form_ == Form::titled ? static_cast<QWidget *>(box) : content_.data();
    }
    if (!titleBar_) {
        // Views of a title bar the dialog does not show.
        for (QWidget *unused : QList<QWidget *> {options_.leading, options_.titleWidget} + options_.actions) {
            // No title bar adopted these, so nothing else would delete them. One that already has
            // a parent is left to that parent.
            if (unused && !unused->parent())
                unused->deleteLater();
        }
    }
    frame_->setGraphicsEffect(effect_);
    // Set before the route is shown, so the frame does not appear at full size ahead of its
    // opening motion.
    effect_->setProgress(0);

    // Only the bare form looks at the listenable, and its value goes before the fixed constraints
    // when it holds one.
    const std::optional<SizeLimits> candidate
        = form_ == Form::bare && options_.constraintsListenable && options_.constraintsListenable->get()
        ? options_.constraintsListenable->get()
        : options_.constraints;
    // The default maximum height comes from the host's height at this moment. Later resizes fit
    // these limits to the window without working them out again.
    limits_ = resolveConstraints(candidate, options_.constraintsType, host->height());
    if (form_ == Form::bare && options_.constraintsListenable) {
        options_.constraintsListenable->listen(this, [this](const std::optional<SizeLimits> &limits) {
            // An update without limits falls back to the caller's constraints, then to the default
            // for the type.
            limits_ = resolveConstraints(limits ? limits : options_.constraints, options_.constraintsType,
                                         parentWidget()->height());
            placeFrame();
        });
    }
    if (titleBar_ && options_.toolbarActionsNotifier) {
        titleBar_->setNotifiedActions(options_.toolbarActionsNotifier->get());
        options_.toolbarActionsNotifier->listen(this, [this](const QList<QWidget *> &actions) {
            titleBar_->setNotifiedActions(actions);
            // Other actions can change the width the bar asks for, and with it the size of the
            // box.
            placeFrame();
        });
    }
    content_->installEventFilter(this);
    frame_->installEventFilter(this);
    // Content its caller destroys takes the dialog with it.
    connect(content_, &QObject::destroyed, this, [this] { close(std::nullopt); });

    motion_->setEasingCurve(QEasingCurve::OutCubic);
    // One progress value drives everything: the effect scales and fades the frame, and update()
    // repaints the barrier and shadow with the same value.
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        progress_ = value.toDouble();
        effect_->setProgress(progress_);
        repaintOpaqueDescendants(frame_);
        update();
    });
    // Both motions end here, but only the closing one deletes the route.
    connect(motion_, &QVariantAnimation::finished, this, [this] {
        if (isClosing_)
            deleteLater();
    });

    // Must come after the frame, effect and limits are set: showing the route can run
    // resizeEvent() and with it placeFrame().
    host->add(this);
    placeFrame();
    takeFocus();
    animateTo(1);
}

ZyDialogRoute::~ZyDialogRoute()
{
    // The content goes with this route's children, after this part of it.
    if (content_)
        disconnect(content_, &QObject::destroyed, this, nullptr);
    // A route destroyed without close() still reports to its caller, with no result.
    if (!isClosing_ && completion_)
        completion_->finish(std::nullopt);
    if (auto *host = qobject_cast<ZyDialogHost *>(parentWidget()))
        host->forget(this);
}

ZyDialogRoute *ZyDialogRoute::containing(const QWidget *inside)
{
    for (const QWidget *widget = inside; widget; widget = widget->parentWidget()) {
        // The nearest route decides: when it is closing the answer is null, and no route further
        // out is looked for.
        if (auto *route = qobject_cast<ZyDialogRoute *>(const_cast<QWidget *>(widget)))
            return route->isClosing() ? nullptr : route;
    }
    return nullptr;
}

bool ZyDialogRoute::isSettled() const
{
    return motion_->state() != QAbstractAnimation::Running;
}

ZyDialogTitleBar *ZyDialogRoute::buildTitleBar()
{
    // A title widget wins over title text. With neither, the bar has no title.
    QWidget *title = options_.titleWidget;
    if (!title && !options_.title.isEmpty()) {
        const StandardThemeData theme = standardThemeAt(parentWidget());
        QFont font = this->font();
        font.setPixelSize(theme.appBarTitleSize);
        font.setWeight(QFont::Medium);
        QColor color = theme.appBarForeground;
        if (options_.contentDialogStyle && options_.contentDialogStyle->titleStyle) {
            font = options_.contentDialogStyle->titleStyle->applied(font);
            color = options_.contentDialogStyle->titleStyle->color.value_or(color);
        }
        title = new DialogTitleText(options_.title, font, color);
    }
    QWidget *leading = options_.leading;
    if (!leading) {
        // The default button asks through requestDismiss(), so a guard can refuse. A leading view
        // from the caller replaces both the button and this action.
        leading = new ZyBackButton([this] { requestDismiss(); });
        leading->setObjectName(QStringLiteral("ZyDialogCloseButton"));
    }
    return new ZyDialogTitleBar(leading, options_.leadingWidth.value_or(ZyDialogTitleBar::kDefaultLeadingWidth), title,
                                options_.actions);
}

ZyDialogStyle ZyDialogRoute::boxStyle() const
{
    const QColor fill = options_.backgroundColor.value_or(ZyContextExtensions::backgroundColor());
    if (form_ == Form::bare) {
        // The bare box has no spacing at all and ignores any style.
        ZyDialogStyle bare;
        // Set to zero explicitly rather than left empty.
        bare.padding = bare.titlePadding = bare.bodyPadding = QMargins();
        bare.decoration = BoxDecoration {};
        bare.decoration->fill = fill;
        bare.decoration->radius = 10;
        return bare;
    }
    // The theme's dialog: no outer spacing, corners of 8 and a soft shadow.
    const DesktopThemeData desktop = AppTheme::instance().desktopThemeData();
    ZyDialogStyle theme;
    theme.padding = theme.titlePadding = theme.bodyPadding = QMargins();
    theme.decoration = BoxDecoration {};
    theme.decoration->fill = desktop.dialogBox;
    theme.decoration->radius = desktop.dialogRadius;
    theme.decoration->shadowColor = desktop.dark ? QColor(0, 0, 0, 60) : QColor(255, 255, 255, 60);
    theme.decoration->shadowBlur = 8;
    theme.decoration->shadowOffset = QPointF(0, 2);

    // The layers are put over one another in turn: the theme, then this dialog's own values, then
    // the style the caller passed.
    ZyDialogStyle own;
    own.decoration = BoxDecoration {};
    own.decoration->fill = fill;
    own.decoration->radius = 8;
    // The route's paintEvent() draws no shadow for a colour whose alpha is 0.
    own.decoration->shadowColor = Qt::transparent;
    // With a contentDialogKey this layer leaves both paddings unset; without one, the body gets 8
    // pixels below it.
    if (!options_.contentDialogKey) {
        own.titlePadding = QMargins();
        own.bodyPadding = QMargins(0, 0, 0, 8);
    }
    ZyDialogStyle style = own.over(theme);
    if (options_.contentDialogStyle)
        style = options_.contentDialogStyle->over(style);
    return style;
}

void ZyDialogRoute::placeFrame()
{
    if (!frame_)
        return;
    if (form_ == Form::fullscreen) {
        frame_->setGeometry(rect());
        return;
    }
    // The cast holds because the constructor makes a ZyDialogBox for both forms other than
    // fullscreen.
    auto *box = static_cast<ZyDialogBox *>(frame_);
    const QSize size = box->sizeWithin(fittedToWindow(limits_, this->size()));
    // Centres the box: 400 wide in a route 800 wide gives x = 200.
    frame_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    // The barrier and shadow are painted by the route around the frame, so they must be redrawn
    // when it moves.
    update();
}

void ZyDialogRoute::close(std::optional<QVariant> result)
{
    if (isClosing_)
        return;
    // Set before anything else, so the calls below already see this route as closing: top() then
    // returns the next open dialog, and a second close() does nothing.
    isClosing_ = true;
    // The content stays for the closing motion; what it listens to outside
    // no longer reaches it (its caller's frame may be gone by then).
    if (content_)
        qDeleteAll(content_->findChildren<ZyDialogListenerScope *>());
    if (completion_)
        completion_->finish(std::move(result));
    // While it fades out the dialog still covers the page: a press there
    // (the second click of a double click on the close button) is taken
    // here, never by the page beneath, until the dialog is gone; its own
    // buttons no longer act.
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Focus is handed back only when it is in this dialog or nowhere, so closing does not take it
    // from a widget elsewhere in the window.
    QWidget *focus = window()->focusWidget();
    const bool focusInside = !focus || focus == this || isAncestorOf(focus);
    if (auto *host = qobject_cast<ZyDialogHost *>(parentWidget()))
        host->refresh();
    if (focusInside) {
        clearFocus();
        // When the earlier widget is gone, hidden or disabled, the next open dialog gets the
        // keyboard.
        if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
            focusBefore_->setFocus(Qt::OtherFocusReason);
        else if (auto *host = qobject_cast<ZyDialogHost *>(parentWidget()); host && host->top())
            host->top()->takeFocus();
    }
    animateTo(0);
}

void ZyDialogRoute::requestDismiss()
{
    // While a guard is still deciding, further Escapes or clicks do not ask it again.
    if (isClosing_ || isAsking_)
        return;
    const auto *guard = content_ ? content_->findChild<ZyDialogDismissGuardHolder *>() : nullptr;
    // Without a guard the dialog closes at once, with no result.
    if (!guard || !guard->allowsDismiss) {
        close(std::nullopt);
        return;
    }
    dismissThroughGuard(guard->allowsDismiss);
}

// The guard is taken by value so that it lives in the coroutine while it is suspended, even if the
// content that held it is destroyed.
QCoro::Task<> ZyDialogRoute::dismissThroughGuard(std::function<QCoro::Task<bool>()> guard)
{
    // The route can be destroyed during the wait, so `self` is checked before any member is
    // touched again.
    QPointer<ZyDialogRoute> self(this);
    isAsking_ = true;
    bool allowed = false;
    try {
        QCoro::Task<bool> asking = guard();
        allowed = co_await asking;
    } catch (const std::exception &error) {
        // A guard that throws counts as a refusal: `allowed` is still false and the dialog stays
        // open.
        logError(QStringLiteral("dialog dismiss guard"), error);
    }
    if (!self)
        co_return;
    isAsking_ = false;
    if (allowed)
        close(std::nullopt);
}

void ZyDialogRoute::takeFocus()
{
    if (isClosing_)
        return;
    QWidget *focus = window()->focusWidget();
    // A visible control inside that has the focus keeps it, so calling this again does not disturb
    // typing.
    if (focus && focus != this && isAncestorOf(focus) && focus->isVisible())
        return;
    // Otherwise the route itself takes it, so that Escape and Return arrive at keyPressEvent().
    setFocus(Qt::OtherFocusReason);
}

void ZyDialogRoute::settleForPreview()
{
    // Stopping a motion early sends no final value, so the end state is set by hand with the same
    // steps the motion uses.
    motion_->stop();
    progress_ = 1;
    effect_->setProgress(1);
    repaintOpaqueDescendants(frame_);
    update();
}

void ZyDialogRoute::animateTo(double progress)
{
    motion_->stop();
    // Starts from the current progress, so a dialog closed at 0.4 of its opening fades from there
    // without a jump.
    motion_->setStartValue(progress_);
    motion_->setEndValue(progress);
    motion_->setDuration(progress > progress_ ? kOpenMs : kCloseMs);
    motion_->start();
}

void ZyDialogRoute::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fullscreen page covers the whole route, so it needs neither barrier nor shadow.
    if (form_ != Form::fullscreen) {
        QColor barrier = barrierColor_;
        // Scales the colour's own alpha: a barrier of 0.5 at progress 0.5 is painted with 0.25.
        barrier.setAlphaF(barrier.alphaF() * progress_);
        painter.fillRect(rect(), barrier);
        const BoxDecoration look = static_cast<ZyDialogBox *>(frame_)->decoration();
        if (look.shadowColor.isValid() && look.shadowColor.alpha() > 0) {
            painter.setOpacity(progress_);
            const CornerRadii radii = look.cornerRadii();
            // Drawn here because the box cannot paint outside its own rectangle.
            paintSoftShadow(painter, QRectF(frame_->geometry()), radii.topLeft, look.shadowColor, look.shadowOffset,
                            look.shadowBlur, look.shadowSpread);
        }
    }
}

void ZyDialogRoute::mousePressEvent(QMouseEvent *event)
{
    // Nothing behind the dialog takes a press while it is open.
    event->accept();
    // Remembered for the release: a drag that begins in the box, such as selecting text, and ends
    // over the barrier must not dismiss the dialog.
    pressStartedOutside_
        = event->button() == Qt::LeftButton && !frame_->geometry().contains(event->position().toPoint());
}

void ZyDialogRoute::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (isClosing_)
        return;
    const bool outside = !frame_->geometry().contains(event->position().toPoint());
    const bool wasClick = pressStartedOutside_ && outside && event->button() == Qt::LeftButton;
    pressStartedOutside_ = false;
    if (!wasClick || form_ == Form::fullscreen || !options_.barrierDismissible)
        return;
    // Edits hold back only a click on the barrier; Escape and the back button do not come through
    // this check.
    if (hasEditedContent()) {
        // Kept, with the keyboard where the typing was.
        takeFocus();
        return;
    }
    requestDismiss();
}

bool ZyDialogRoute::hasEditedContent() const
{
    if (!content_)
        return false;
    const QList<ZyDialogEditedContentHolder *> holders = content_->findChildren<ZyDialogEditedContentHolder *>();
    return std::any_of(holders.begin(), holders.end(), [](const ZyDialogEditedContentHolder *holder) {
        // A holder without a function counts as having no edits.
        return holder->hasEdits && holder->hasEdits();
    });
}

void ZyDialogRoute::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted even when Escape may not dismiss, so the key does not travel on to the widgets
        // behind the dialog.
        event->accept();
        if (form_ != Form::fullscreen && options_.dismissWithEsc)
            requestDismiss();
        return;
    }
    // Key_Enter is the keypad's key. Without a usable default button the key gets the normal
    // handling below.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && pressDefaultButton()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ZyDialogRoute::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFrame();
}

QList<QWidget *> tabChainInside(const QWidget *scope)
{
    QList<QWidget *> chain;
    // Qt's focus chain is a ring through the whole window, so the walk goes round once and ends
    // back at `scope`.
    for (QWidget *widget = scope->nextInFocusChain(); widget && widget != scope; widget = widget->nextInFocusChain()) {
        // A widget with a focus proxy would pass the focus on to the proxy, so it does not count
        // as a stop of its own.
        if (scope->isAncestorOf(widget) && widget->isVisibleTo(scope) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            chain.append(widget);
    }
    return chain;
}

void focusAround(const QList<QWidget *> &chain, bool forward, Qt::FocusReason reason)
{
    if (chain.isEmpty())
        return;
    const qsizetype count = chain.size();
    const qsizetype current = chain.indexOf(chain.first()->window()->focusWidget());
    qsizetype target = 0;
    // When the focus is on none of the controls, as when the route itself holds it, Tab goes to
    // the first and Shift+Tab to the last.
    if (current < 0)
        target = forward ? 0 : count - 1;
    else
        target = (current + (forward ? 1 : count - 1)) % count;
    chain.at(target)->setFocus(reason);
}

bool ZyDialogRoute::focusNextPrevChild(bool next)
{
    // Tab goes round the dialog's own controls, never to the page behind.
    focusAround(tabChainInside(this), next, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Reported as handled even when the dialog has no control to go to; otherwise Qt would look
    // for the next one outside it.
    return true;
}

bool ZyDialogRoute::pressDefaultButton()
{
    const QList<QWidget *> marked = frame_->findChildren<QWidget *>();
    for (QWidget *button : marked) {
        // The first marked button that is visible and enabled wins; others are not pressed.
        if (!button->property(kDefaultButtonProperty).toBool() || !button->isVisible() || !button->isEnabled())
            continue;
        // Sends a whole key stroke, press and release, so the button reacts through its own key
        // handling.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        QApplication::sendEvent(button, &release);
        return true;
    }
    return false;
}

bool ZyDialogRoute::eventFilter(QObject *watched, QEvent *event)
{
    // The box follows what its content asks for, within the same limits.
    if ((watched == content_ || watched == frame_) && event->type() == QEvent::LayoutRequest)
        placeFrame();
    return QWidget::eventFilter(watched, event);
}

const char *zyDialogDefaultButtonProperty()
{
    // Lets code elsewhere mark a button by setting this property to true on it.
    return kDefaultButtonProperty;
}
