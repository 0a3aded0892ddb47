/*
 * Draws a centred column of picture, message and action, shrunk to fit the view's box. column()
 * measures the parts and layoutColumn() places them in unscaled units; scale() and columnOrigin()
 * then map that column into the padded box for both paintEvent() and placeBottom(). Nothing
 * measured is cached, so each repaint or size hint works from the present options, font and
 * window. An event filter on the enclosing window keeps the picture in step with its size, and
 * must move along whenever the view changes windows.
 */
#include "widgets/empty_view.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/asset_picture.h"
#include "widgets/part_size.h"
#include "widgets/text_styles.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

EmptyView::EmptyView(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    // Reparenting hides a widget in Qt, so the action has to be shown again explicitly.
    if (options_.bottom) {
        options_.bottom->setParent(this);
        options_.bottom->show();
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (options_.width) {
        // The width covers the whole view, padding included; a negative one counts as 0.
        setFixedWidth(std::max(0, int(std::lround(*options_.width))));
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
    }
    if (options_.height) {
        setFixedHeight(std::max(0, int(std::lround(*options_.height))));
        policy.setVerticalPolicy(QSizePolicy::Fixed);
    }
    setSizePolicy(policy);
    // Without a parent the view is its own window here; ParentChange or Show picks up the real one
    // later.
    watchWindow();
}

QString EmptyView::defaultTitleKey()
{
    return QStringLiteral("好像什么都没有~");
}

double EmptyView::pictureWidthFor(double windowWidth, std::optional<double> iconWidth)
{
    if (iconWidth)
        return *iconWidth;
    // A window 1000 wide gives 200, one 300 wide gives 60 raised to 70, and one 2000 wide gives
    // 400 cut to 340. A given width skips these limits.
    return std::clamp(windowWidth / 5, kMinPictureWidth, kMaxPictureWidth);
}

bool EmptyView::showsPictureFor(const QString &icon, double windowHeight, double pictureWidth)
{
    return !icon.isEmpty() && windowHeight >= pictureWidth / 3;
}

// A 200x100 picture, a 120x20 title and an 80x30 action give a column 200 wide: the title lies at
// (40, 115), the action at (60, 143), and the height is 100 + 15 + 20 + 46 = 181.
EmptyView::Column EmptyView::layoutColumn(const QSizeF &picture, const std::optional<QSizeF> &title,
                                          const std::optional<QSizeF> &bottom)
{
    Column column;
    const QSizeF bottomArea = bottom ? *bottom + QSizeF(2 * kBottomSpace, 2 * kBottomSpace) : QSizeF();
    // With no action, `bottomArea` is the default QSizeF of width -1, which cannot win against the
    // picture's 0 or more.
    const double width
        = std::max({picture.isEmpty() ? 0.0 : picture.width(), title ? title->width() : 0.0, bottomArea.width()});
    double y = 0;
    if (!picture.isEmpty()) {
        column.picture = QRectF((width - picture.width()) / 2, y, picture.width(), picture.height());
        y += picture.height();
    }
    // The gap stands even without a picture, so a message keeps its place.
    if (title || bottom)
        y += kGap;
    if (title) {
        column.title = QRectF((width - title->width()) / 2, y, title->width(), title->height());
        y += title->height();
    }
    if (bottom) {
        column.bottom = QRectF((width - bottom->width()) / 2, y + kBottomSpace, bottom->width(), bottom->height());
        y += bottomArea.height();
    }
    column.size = QSizeF(width, y);
    return column;
}

double EmptyView::pictureWidth() const
{
    return pictureWidthFor(window()->width(), options_.iconWidth);
}

bool EmptyView::isPictureShown() const
{
    return showsPictureFor(options_.icon, window()->height(), pictureWidth());
}

QString EmptyView::titleText() const
{
    return options_.title.isEmpty() ? translate(defaultTitleKey()) : options_.title;
}

QMargins EmptyView::padding() const
{
    return options_.padding.value_or(QMargins(0, 0, 0, 20));
}

TextStyleData EmptyView::titleStyle() const
{
    return options_.titleStyle.value_or(smallBodyStyle(this));
}

QFont EmptyView::titleFont() const
{
    return fontOfStyle(titleStyle(), font());
}

QSizeF EmptyView::pictureSize() const
{
    if (!isPictureShown())
        return {};
    // A picture the application does not package takes no room.
    const QSizeF natural = AssetPicture::naturalSize(options_.icon);
    if (natural.isEmpty())
        return {};
    const double width = pictureWidth();
    // Keeps the proportions: a 400x300 image shown 200 wide is 150 high.
    return QSizeF(width, width * natural.height() / natural.width());
}

EmptyView::Column EmptyView::column() const
{
    std::optional<QSizeF> title;
    if (options_.showTitle) {
        // A title may run over several lines ("\n"): the box holds every one
        // as they are drawn, as wide as the widest. One line keeps the one
        // line's height.
        const QFontMetricsF metrics(titleFont());
        const QString text = titleText();
        const QSizeF lines = text.contains(QLatin1Char('\n'))
            ? metrics.size(0, text)
            : QSizeF(metrics.horizontalAdvance(text), metrics.height());
        title = QSizeF(std::ceil(lines.width()), std::ceil(lines.height()));
    }
    std::optional<QSizeF> bottom;
    if (options_.bottom)
        bottom = QSizeF(partSizeHint(options_.bottom));
    return layoutColumn(pictureSize(), title, bottom);
}

double EmptyView::scale() const
{
    const QSizeF natural = column().size;
    const QRect box = rect().marginsRemoved(padding());
    // Guards the divisions: with no picture, title or action the column has no size.
    if (natural.isEmpty())
        return 1;
    // A 200x181 column in a 100x181 box gets min(0.5, 1) = 0.5. Padding larger than the view makes
    // the box negative, which the lower limit turns into 0.
    return std::clamp(std::min(box.width() / natural.width(), box.height() / natural.height()), 0.0, 1.0);
}

QPointF EmptyView::columnOrigin() const
{
    const QSizeF scaled = column().size * scale();
    const QRectF box = QRectF(rect().marginsRemoved(padding()));
    return QPointF(box.left() + (box.width() - scaled.width()) / 2, box.top() + (box.height() - scaled.height()) / 2);
}

QSize EmptyView::sizeHint() const
{
    const QSizeF natural = column().size;
    const QMargins space = padding();
    QSize hint(int(std::ceil(natural.width())) + space.left() + space.right(),
               int(std::ceil(natural.height())) + space.top() + space.bottom());
    if (options_.width)
        hint.setWidth(int(std::lround(*options_.width)));
    if (options_.height)
        hint.setHeight(int(std::lround(*options_.height)));
    return hint;
}

QSize EmptyView::minimumSizeHint() const
{
    // The column shrinks to whatever box it is given.
    const QMargins space = padding();
    return QSize(space.left() + space.right(), space.top() + space.bottom());
}

void EmptyView::placeBottom()
{
    if (!options_.bottom)
        return;
    const double factor = scale();
    const QRectF slot = column().bottom;
    // Slots are in column units: a centre at (100, 158) with factor 0.5 lies (50, 79) from the
    // origin.
    const QPointF centre = columnOrigin() + slot.center() * factor;
    // A view cannot be scaled: it keeps its size, centred where the shrunk
    // column puts it.
    const QSize size = partSizeHint(options_.bottom).boundedTo(rect().size());
    options_.bottom->setGeometry(int(std::lround(centre.x() - size.width() / 2.0)),
                                 int(std::lround(centre.y() - size.height() / 2.0)), size.width(), size.height());
}

void EmptyView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Column parts = column();
    const double factor = scale();
    // Move first, then scale: the origin is in widget units, while the parts are in column units.
    painter.translate(columnOrigin());
    painter.scale(factor, factor);
    if (!parts.picture.isEmpty()) {
        // The saved state keeps the dark theme's opacity off the title.
        painter.save();
        if (ZyContextExtensions::isDarkAt(this))
            painter.setOpacity(kDarkPictureOpacity);
        AssetPicture::paint(painter, parts.picture, options_.icon, ImageFit::contain);
        painter.restore();
    }
    if (options_.showTitle) {
        painter.setFont(titleFont());
        painter.setPen(titleStyle().color);
        painter.drawText(parts.title, Qt::AlignCenter, titleText());
    }
}

void EmptyView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBottom();
}

bool EmptyView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchWindow();
        updateGeometry();
        break;
    case QEvent::LayoutRequest:
        // The action's size hint may have changed, and no layout manager handles that here, so the
        // view tells its parent and places the action itself.
        updateGeometry();
        placeBottom();
        update();
        return true;
    case QEvent::Show:
        // An ancestor may have moved to another window meanwhile.
        watchWindow();
        placeBottom();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void EmptyView::watchWindow()
{
    QWidget *current = window();
    if (current == watchedWindow_)
        return;
    // The old window must let go first, or its resizes would go on reaching this filter. The
    // QPointer is null if that window has been destroyed.
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    watchedWindow_ = current;
    // A view that is its own window learns of its resizes through resizeEvent().
    if (watchedWindow_ && watchedWindow_ != this)
        watchedWindow_->installEventFilter(this);
}

bool EmptyView::eventFilter(QObject *watched, QEvent *event)
{
    // The picture follows the window's size.
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) {
        updateGeometry();
        placeBottom();
        update();
    }
    return QWidget::eventFilter(watched, event);
}

EmptyView *pagePlaceholder(const QString &title)
{
    EmptyView::Options options;
    options.title = title;
    // Created without a parent, so the caller has to give it one or delete it.
    auto *view = new EmptyView(options);
    view->setObjectName(QStringLiteral("PagePlaceholder"));
    return view;
}
