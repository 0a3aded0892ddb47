#include "widgets/response_layouts/adaptive_scaffold.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/corner_radii.h"
#include "widgets/response_layouts/hard_edge_clip.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_pop_route.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The title bar: 56 high on the window background with rounded top corners,
// the leading view in a square slot at the start, the actions at the end,
// and the title between them (centred on the bar where there is room).
class AdaptiveAppBar : public QWidget
{
public:
    AdaptiveAppBar(QWidget *leading, QWidget *title, QList<QWidget *> actions, double titleSpacing, bool centerTitle,
                   QWidget *parent)
        : QWidget(parent)
        , leading_(leading)
        , title_(title)
        , actions_(std::move(actions))
        , titleSpacing_(titleSpacing)
        , centerTitle_(centerTitle)
    {
        for (QWidget *part : parts())
            part->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    static constexpr int kLeadingWidth = AdaptiveScaffold::kAppBarHeight;
    static constexpr int kEndPadding = 4;

    QSize sizeHint() const override
    {
        int width = (leading_ ? kLeadingWidth : 0) + int(std::ceil(2 * titleSpacing_)) + kEndPadding;
        if (title_)
            width += title_->sizeHint().width();
        for (QWidget *action : actions_)
            width += action->sizeHint().width();
        return QSize(width, AdaptiveScaffold::kAppBarHeight);
    }
    QSize minimumSizeHint() const override { return QSize(0, AdaptiveScaffold::kAppBarHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::backgroundColor());
        const double radius = ResponsiveNavigator::useMaterialAppBarTopRadius() ? AdaptiveScaffold::kRadius : 0;
        painter.drawPath(CornerRadii {radius, radius, 0, 0}.path(QRectF(rect())));
    }

    void resizeEvent(QResizeEvent *) override { layoutParts(); }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            layoutParts();
        return QWidget::event(event);
    }

private:
    QList<QWidget *> parts() const
    {
        QList<QWidget *> all;
        if (leading_)
            all.append(leading_);
        if (title_)
            all.append(title_);
        all.append(actions_);
        return all;
    }

    static QRect centredIn(const QRect &slot, QSize size)
    {
        size = size.boundedTo(slot.size());
        return QRect(slot.left() + (slot.width() - size.width()) / 2, slot.top() + (slot.height() - size.height()) / 2,
                     size.width(), size.height());
    }

    void layoutParts()
    {
        const int height = this->height();
        int start = 0;
        if (leading_) {
            leading_->setGeometry(centredIn(QRect(0, 0, kLeadingWidth, height), leading_->sizeHint()));
            start = kLeadingWidth;
        }
        int end = width() - kEndPadding;
        for (auto action = actions_.crbegin(); action != actions_.crend(); ++action) {
            const QSize size = (*action)->sizeHint().boundedTo(QSize(std::max(0, end - start), height));
            end -= size.width();
            (*action)->setGeometry(QRect(end, (height - size.height()) / 2, size.width(), size.height()));
        }
        if (!title_)
            return;
        const int spacing = int(std::round(titleSpacing_));
        const int left = start + spacing;
        const int right = std::max(left, end - spacing);
        const QSize wanted = title_->sizeHint();
        const int titleWidth = std::min(wanted.width(), right - left);
        const int titleHeight = std::min(wanted.height(), height);
        int x = left;
        if (centerTitle_) {
            // Centred on the whole bar, pushed aside where the ends need room.
            x = std::clamp((width() - titleWidth) / 2, left, right - titleWidth);
        }
        title_->setGeometry(QRect(x, (height - titleHeight) / 2, titleWidth, titleHeight));
    }

    QWidget *leading_;
    QWidget *title_;
    QList<QWidget *> actions_;
    double titleSpacing_;
    bool centerTitle_;
};

} // namespace

// The page frame: the title bar over the body, the floating button above
// both, on the window background or on nothing.
class ScaffoldFrame : public QWidget
{
public:
    ScaffoldFrame(QWidget *body, QWidget *floatingButton, FloatingButtonLocation location, QWidget *parent)
        : QWidget(parent)
        , body_(body)
        , floatingButton_(floatingButton)
        , location_(location)
    {
        body_->setParent(this);
        body_->show();
        if (floatingButton_) {
            floatingButton_->setParent(this);
            floatingButton_->show();
        }
    }

    void setAppBar(QWidget *appBar)
    {
        if (appBar_ && appBar_ != appBar)
            appBar_->hide();
        appBar_ = appBar;
        if (appBar_) {
            appBar_->setParent(this);
            appBar_->show();
        }
        layoutParts();
        updateGeometry();
    }
    QWidget *appBar() const { return appBar_; }

    void setFill(std::optional<QColor> fill)
    {
        fill_ = fill;
        update();
    }
    std::optional<QColor> fill() const { return fill_; }

    enum class Sizing { content, shrinkWrap, asLargeAsAllowed };
    void setSizing(Sizing sizing)
    {
        sizing_ = sizing;
        layoutParts();
        updateGeometry();
    }

    int barHeight() const { return appBar_ ? AdaptiveScaffold::kAppBarHeight : 0; }

    QSize sizeHint() const override
    {
        const QSize body = body_->sizeHint().expandedTo(QSize(0, 0));
        const int barWidth = appBar_ ? appBar_->sizeHint().width() : 0;
        if (sizing_ == Sizing::asLargeAsAllowed && window() && window() != this)
            // A full page in a dialog takes all the room the dialog allows.
            return window()->size();
        return QSize(std::max(barWidth, body.width()), barHeight() + body.height());
    }
    QSize minimumSizeHint() const override { return QSize(0, barHeight()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!fill_)
            return;
        QPainter painter(this);
        painter.fillRect(rect(), *fill_);
    }

    void resizeEvent(QResizeEvent *) override { layoutParts(); }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            layoutParts();
            updateGeometry();
        }
        return QWidget::event(event);
    }

private:
    void layoutParts()
    {
        const int bar = barHeight();
        if (appBar_)
            appBar_->setGeometry(0, 0, width(), bar);
        // The body gets what is left below the title bar, never less than
        // nothing; shrink-wrapped, no more than it asks for.
        int bodyHeight = std::max(0, height() - bar);
        if (sizing_ == Sizing::shrinkWrap)
            bodyHeight = std::min(bodyHeight, std::max(0, body_->sizeHint().height()));
        body_->setGeometry(0, bar, width(), bodyHeight);
        if (floatingButton_) {
            const QSize size = floatingButton_->sizeHint();
            const int margin = AdaptiveScaffold::kFloatingMargin;
            int x = width() - margin - size.width();
            if (location_ == FloatingButtonLocation::centerFloat)
                x = (width() - size.width()) / 2;
            else if (location_ == FloatingButtonLocation::startFloat)
                x = margin;
            floatingButton_->setGeometry(x, height() - margin - size.height(), size.width(), size.height());
            floatingButton_->raise();
        }
    }

    QWidget *body_;
    QWidget *floatingButton_;
    FloatingButtonLocation location_;
    QPointer<QWidget> appBar_;
    std::optional<QColor> fill_;
    Sizing sizing_ = Sizing::content;
};

AdaptiveScaffold::AdaptiveScaffold(QWidget *body, Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , body_(body ? body : new QWidget)
{
    frame_ = new ScaffoldFrame(body_, options_.floatingButton,
                               options_.floatingButtonLocation.value_or(FloatingButtonLocation::endFloat), this);
    if (options_.title) {
        QWidget *leading = options_.leading;
        if (!leading && options_.showBack) {
            backButton_ = new ZyBackButton([this] {
                // The action is looked up at the press: the page may have
                // moved between a column and a dialog since it was built.
                if (const std::function<void()> action = resolvedBackAction())
                    action();
                else
                    zyPopRoute(backButton_);
            });
            leading = backButton_;
        }
        appBar_ = new AdaptiveAppBar(leading, options_.title, options_.actions,
                                     options_.titleSpacing.value_or(kDefaultTitleSpacing),
                                     options_.centerTitle.value_or(true), this);
    } else {
        // Without a title bar the parts meant for it have no place.
        for (QWidget *orphan : options_.actions)
            orphan->deleteLater();
        if (options_.leading)
            options_.leading->deleteLater();
    }
    options_.title = nullptr;
    options_.leading = nullptr;
    options_.actions.clear();
    options_.floatingButton = nullptr;

    notePlace();
    ResponsiveNavigator::followPlace(this, [this] {
        const std::optional<bool> now = ResponsiveNavigator::maybeRouteIsDialog(this);
        if (now && knownRouteIsDialog_ && *now != *knownRouteIsDialog_)
            movedIsDialog_ = *now;
        knownRouteIsDialog_ = now;
        applyShell();
    });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &AdaptiveScaffold::applyShell);
    applyShell();
}

bool AdaptiveScaffold::isDialog() const
{
    if (movedIsDialog_)
        return *movedIsDialog_;
    return options_.isDialog.value_or(true);
}

bool AdaptiveScaffold::usesOuterTitleBar() const
{
    return options_.usesOuterTitleBar || ResponsiveFallbackDialogChrome::usesOuterDialogTitleBar(this);
}

QWidget *AdaptiveScaffold::appBar() const
{
    return frame_->appBar();
}

std::function<void()> AdaptiveScaffold::resolvedBackAction() const
{
    if (!options_.showBack)
        return {};
    if (isDialog()) {
        // Closes the page the way it was opened; `onBack` only when nothing
        // can be closed.
        QPointer<const AdaptiveScaffold> self(this);
        return [self, onBack = options_.onBack] {
            if (self)
                zyPopRoute(const_cast<AdaptiveScaffold *>(self.data()), onBack);
        };
    }
    return options_.onBack;
}

QColor AdaptiveScaffold::materialSurfaceColor() const
{
    if (options_.surfaceColor)
        return *options_.surfaceColor;
    return ZyContextExtensions::isDarkAt(this) ? QColor(0, 0, 0) : AppTheme::instance().installed().pageBackground;
}

QColor AdaptiveScaffold::windowBackgroundColor() const
{
    return ZyContextExtensions::isDarkAt(this) ? QColor(0, 0, 0) : AppTheme::instance().installed().pageBackground;
}

AdaptiveScaffold::Shell AdaptiveScaffold::resolveShell() const
{
    if (usesOuterTitleBar())
        return Shell::dialogHeader;
    if (isDialog())
        return options_.shrinkWrap ? Shell::shrinkWrapDialog : Shell::dialog;
    return Shell::windowColumn;
}

void AdaptiveScaffold::applyShell()
{
    const Shell next = resolveShell();
    const bool clipped = next == Shell::windowColumn && appBar_ && ZyContextExtensions::isDarkAt(this);
    const bool fade = built_ && isVisible();
    if (built_ && next == shell_ && clipped == columnClipped_) {
        // Same shell: only the colours follow the theme.
        if (auto *surface = qobject_cast<HardEdgeClip *>(shellWidget_); surface && next != Shell::windowColumn)
            surface->setSurfaceColor(materialSurfaceColor(), fade);
        else if (surface)
            surface->setSurfaceColor(windowBackgroundColor(), false);
        else
            frame_->setFill(windowBackgroundColor());
        update();
        return;
    }
    const std::optional<QColor> oldSurface = [this]() -> std::optional<QColor> {
        if (auto *surface = qobject_cast<HardEdgeClip *>(shellWidget_))
            return surface->surfaceColorNow();
        return std::nullopt;
    }();
    if (auto *surface = qobject_cast<HardEdgeClip *>(shellWidget_)) {
        surface->releasePage(this);
        surface->deleteLater();
        surface->hide();
    }
    shellWidget_ = nullptr;
    shell_ = next;
    columnClipped_ = clipped;
    built_ = true;

    frame_->setAppBar(next == Shell::dialogHeader ? nullptr : appBar_);
    if (appBar_ && next == Shell::dialogHeader)
        appBar_->hide();
    switch (next) {
    case Shell::dialogHeader:
    case Shell::shrinkWrapDialog:
    case Shell::dialog: {
        frame_->setFill(std::nullopt);
        frame_->setSizing(next == Shell::shrinkWrapDialog ? ScaffoldFrame::Sizing::shrinkWrap
                              : next == Shell::dialog     ? ScaffoldFrame::Sizing::asLargeAsAllowed
                                                          : ScaffoldFrame::Sizing::content);
        const CornerRadii corners = next == Shell::dialogHeader ? CornerRadii {} : CornerRadii::all(kRadius);
        auto *surface = new HardEdgeClip(frame_, corners, this);
        if (oldSurface)
            surface->setSurfaceColor(oldSurface, false);
        surface->setSurfaceColor(materialSurfaceColor(), fade);
        shellWidget_ = surface;
        break;
    }
    case Shell::windowColumn:
        frame_->setFill(windowBackgroundColor());
        frame_->setSizing(ScaffoldFrame::Sizing::content);
        frame_->setParent(this);
        shellWidget_ = ResponsiveNavigator::clipMaterialDarkTopRadiusChrome(this, frame_, appBar_ != nullptr);
        shellWidget_->setParent(this);
        if (auto *surface = qobject_cast<HardEdgeClip *>(shellWidget_)) {
            // The clip draws the background, with smooth corners.
            frame_->setFill(std::nullopt);
            surface->setSurfaceColor(windowBackgroundColor(), false);
        }
        break;
    }
    frame_->show();
    shellWidget_->setGeometry(rect());
    shellWidget_->show();
    updateGeometry();
}

void AdaptiveScaffold::notePlace()
{
    if (!knownRouteIsDialog_)
        knownRouteIsDialog_ = ResponsiveNavigator::maybeRouteIsDialog(this);
}

QSize AdaptiveScaffold::sizeHint() const
{
    return shellWidget_ ? shellWidget_->sizeHint() : QSize();
}

QSize AdaptiveScaffold::minimumSizeHint() const
{
    return shellWidget_ ? shellWidget_->minimumSizeHint() : QSize();
}

void AdaptiveScaffold::resizeEvent(QResizeEvent *)
{
    if (shellWidget_)
        shellWidget_->setGeometry(rect());
}

bool AdaptiveScaffold::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
        notePlace();
        // Wrapped in a titled dialog's frame since it was built, or taken
        // out of one.
        if (built_ && resolveShell() != shell_)
            applyShell();
        break;
    case QEvent::LayoutRequest:
        updateGeometry();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
