/*
 * Shows themes as painted cards in a staggered grid, without a widget for each card. The model
 * holds the themes, covers_ runs beside it row by row, and hearts_ keeps by theme id the hearts
 * that were tapped and still move. cardHeight() feeds place(), and partsOf() divides a placed cell
 * for painting and hit testing alike. Painting asks the image loader for covers, whose answers
 * come back through coverArrived() and may change the layout. The saved look puts a delete mark
 * where the heart would be.
 */
#include "features/functions/theme_share/theme_share_grid_view.h"

#include "app/zy_context_extensions.h"
#include "common/image_source.h"
#include "common/translation_service.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/device_clip.h"
#include "widgets/empty_view.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/staggered_grid_layout.h"
#include "widgets/zy_card.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A card's fresh frame of the indicator while covers load.
constexpr int kSpinFrameMs = 16;
// The delete mark of a saved theme, as its icon button is given.
constexpr int kMarkPadding = 4;
// The padding counts on both sides, adding 8 to the icon's size. paintMark() takes it off again,
// so the icon itself is drawn at kHeartSize.
constexpr int kMarkSide = ThemeShareCard::kHeartSize + 2 * kMarkPadding;
constexpr double kMarkRadius = 8;

// What a card shows of a theme is the same.
bool sameThemeCard(const ThemeShareBean &a, const ThemeShareBean &b)
{
    // setThemes() passes over a row when this is true, and the model then keeps its old bean. A
    // field that the card starts to show has to be compared here too, or its change will not
    // appear.
    return a.isLiked == b.isLiked && a.likeCount == b.likeCount && a.mainImage == b.mainImage
        && a.previewImages == b.previewImages && a.user == b.user && a.onlyBillTypes == b.onlyBillTypes
        && a.billTypes == b.billTypes && a.title == b.title;
}

int likeCountOf(const ThemeShareBean &theme)
{
    // Clamped while still 64 bits wide, as narrowing first could wrap: 3000000000 becomes
    // 2147483647, and -1 becomes 0.
    return int(std::clamp<qint64>(theme.likeCount, 0, std::numeric_limits<int>::max()));
}

} // namespace

// The themes as assistive tools read the grid: each card by its title.
class ThemeShareGridModel : public PaintedCellModel
{
public:
    using PaintedCellModel::PaintedCellModel;

    QList<ThemeShareBean> themes;

    // Replaces all the rows; covers_ must already match the new themes when this is called.
    void reset(const QList<ThemeShareBean> &next)
    {
        replaceRows([&] { themes = next; });
    }

    void append(const QList<ThemeShareBean> &more)
    {
        // Qt wants the last inserted row not to lie before the first. Three themes added to five
        // give rows 5 to 7, while none would give 5 to 4.
        if (more.isEmpty())
            return;
        beginInsertRows({}, int(themes.size()), int(themes.size() + more.size() - 1));
        themes.append(more);
        endInsertRows();
    }

    // Has to follow each direct write to themes, which by itself announces nothing to the view or
    // to assistive tools.
    void changed(int row) { rowsChanged(row, row); }

protected:
    int rows() const override { return int(themes.size()); }
    Texts textsAt(int row) const override
    {
        return {themes[row].title.value_or(translate(QStringLiteral("主题"))), {}, std::nullopt};
    }
};

// Paints one card as a ThemeShareCard paints itself: the card's surface and
// shadow, its inside (preview, footer, heart, the cover's stand-in) cut to
// the card's rounded shape at the device's pixels, and the focus ring over
// the whole card.
class ThemeShareCardDelegate : public PaintedGridDelegate
{
public:
    explicit ThemeShareCardDelegate(ThemeShareGridView *view)
        : PaintedGridDelegate(view)
        , view_(view)
    {
    }

    void paintCell(QPainter &painter, const QRectF &cell, const QModelIndex &index,
                   PaintedCellState state) const override
    {
        const int row = index.row();
        const ThemeShareGridView::Parts parts = view_->partsOf(row, cell);
        const BoxDecoration decoration = ZyCard::resolvedDecoration({}, view_);
        // A card paints nothing beyond its cell, its shadow included.
        painter.setClipRect(cell, Qt::IntersectClip);
        DecoratedBox::paintDecoration(painter, parts.card, decoration);

        // A cell no larger than its margins leaves an empty body. An image of that size would be
        // null, and no painter could begin on it.
        const QRect body = parts.body.toRect();
        if (!body.isEmpty()) {
            // At the pixels of what is painted on: the screen's, or a
            // picture's of its own.
            const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : view_->devicePixelRatioF();
            // Sized in device pixels: a body of 200 by 300 at ratio 2 takes 400 by 600. With the
            // ratio set on the image before painting, the body is still drawn in 200 by 300
            // coordinates.
            QImage inside(body.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            inside.setDevicePixelRatio(ratio);
            inside.fill(Qt::transparent);
            {
                // This painter lives in a block of its own so that it has ended before the image
                // is read for clipping.
                QPainter bodyPainter(&inside);
                // A painter on an image does not start with the view's font, while the sizes in
                // heartSize() are measured with it.
                bodyPainter.setFont(view_->font());
                paintBody(bodyPainter, row, QSizeF(body.size()), parts);
            }
            // The card's shape, inside its outline where it has one: the
            // outline frames the content and is never painted over.
            const CornerRadii radii = decoration.cornerRadii();
            // With a visible outline 1 wide, the shape moves in by 1 on every side and its corner
            // radii are reduced by the same 1, so the curves stay parallel.
            QPainterPath shape;
            if (decoration.border.isValid() && decoration.border.alpha() > 0) {
                const double width = decoration.borderWidth;
                shape = radii.grown(-width).path(parts.card.adjusted(width, width, -width, -width));
            } else {
                shape = radii.path(parts.card);
            }
            const QImage clipped
                // The picture scales its painter to its own pixels: the shape
                // is given in the inside's coordinates.
                = clippedToShape(QPixmap::fromImage(inside), QPoint(), QTransform(),
                                 shape.translated(-QPointF(body.topLeft())));
            painter.drawImage(QPointF(body.topLeft()), clipped);
        }
        if (state.focused) {
            QPainterPath outline;
            // The radius is held to half the shorter side, so a very small cell gets a rounded end
            // and not overlapping corners.
            const double radius = std::min({ZyCard::kDefaultRadius, cell.width() / 2, cell.height() / 2});
            outline.addRoundedRect(cell, radius, radius);
            FocusRing::paint(painter, outline, view_);
        }
    }

private:
    // Paints in coordinates whose origin is the body's top left corner. The preview and footer
    // come first, then the mark or heart, and last the loading state or the empty view over the
    // preview.
    void paintBody(QPainter &painter, int row, const QSizeF &size, const ThemeShareGridView::Parts &parts) const
    {
        const ThemeShareCardOptions options = view_->optionsOf(row);
        const ThemeShareGridView::Cover &cover = view_->covers_[row];
        // coverOf() leaves the key empty for a type grid as well, so the grid has to be asked
        // about before the key; otherwise it would get the picture for themes without one.
        const bool grid = ThemeShareCard::showsTypeGrid(options.theme, options.showBillTypes);
        const int columns = view_->iconColumnsNow();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF preview(0, 0, size.width(), parts.previewHeight);
        if (grid)
            ThemeShareCard::paintTypes(painter, preview, options, columns, view_);
        else if (cover.key.isEmpty())
            AssetPicture::paint(painter, preview, ThemeShareCard::emptyPicture(), ImageFit::contain);
        else
            ImageLoader::instance().paint(painter, preview, cover.source, ImageFit::cover,
                                          ImageLoader::Reading::offThread);
        // partsOf() gives the heart in the grid's coordinates. With the body starting at 100, a
        // heart at 250 is painted at 150.
        const QRectF heart = parts.heart.translated(-parts.body.topLeft());
        // The author or saved time gets what lies between the left padding and the heart, less a
        // gap, so a wider like count leaves it less room.
        const QRectF footer(ThemeShareCard::kFooterPadding, parts.previewHeight,
                            heart.left() - ThemeShareCard::kFooterPadding - ThemeShareCard::kAuthorGap,
                            size.height() - parts.previewHeight);
        if (view_->look_.saved)
            ThemeShareCard::paintSavedTime(painter, footer, options.theme, view_);
        else
            ThemeShareCard::paintAuthor(painter, footer, options.theme.user, view_);
        painter.restore();
        if (view_->look_.saved)
            paintMark(painter, row, heart);
        else
            paintHeart(painter, row, heart);
        // Rounded up as in previewRect(), so that the area spin() refreshes is the one the
        // indicator is painted in.
        const QRectF previewBox(0, 0, size.width(), std::ceil(parts.previewHeight));
        // An unset state means the cover was not asked for yet or is being decoded from bytes at
        // hand; neither shows an indicator.
        if (cover.shown && *cover.shown != ImageLoadState::loaded)
            paintImageLoadState(painter, previewBox, *cover.shown, 1, view_->spinAngle(), view_);
        if (grid && !options.theme.billTypeCount()) {
            // One hidden widget serves all the cards, so it is resized for this preview right
            // before it is rendered.
            EmptyView *empty = view_->emptyTypes();
            empty->resize(previewBox.size().toSize());
            empty->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        }
    }

    void paintMark(QPainter &painter, int row, const QRectF &mark) const
    {
        painter.save();
        // Moves the origin to the mark's corner, since markInk() gives the ripple's origin and
        // bounds relative to it.
        painter.translate(mark.topLeft());
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(QPointF(), mark.size());
        QPainterPath outline;
        const double radius = std::min({kMarkRadius, area.width() / 2, area.height() / 2});
        outline.addRoundedRect(area, radius, radius);
        InkRipple::Colors colors = InkRipple::standardColors(view_);
        // The mark cannot take the keyboard focus itself; the ring around the whole card shows
        // that.
        colors.focus = Qt::transparent;
        InkRipple::paint(painter, outline, colors, view_->markInk(row));
        AppIcons::paint(painter, area.marginsRemoved(QMarginsF(kMarkPadding, kMarkPadding, kMarkPadding, kMarkPadding)),
                        AppIcon::deleteOutline, ZyContextExtensions::color54(view_), ThemeShareCard::kHeartSize);
        painter.restore();
    }

    void paintHeart(QPainter &painter, int row, const QRectF &heart) const
    {
        const qint64 id = view_->themes().at(row).id;
        // What the card's children paint, each with a fresh painter's state.
        const auto found = view_->hearts_.constFind(id);
        // Points into hearts_, so it holds only as long as nothing is inserted or removed there,
        // which painting does not do.
        const ThemeShareGridView::Heart *moving = found != view_->hearts_.cend() ? &*found : nullptr;
        // Without a running animation the heart is painted at rest: no burst, and a count of 1,
        // the end of the roll.
        std::optional<double> burst;
        double count = 1;
        if (moving && moving->burst->isAnimating())
            burst = moving->burst->value();
        if (moving && moving->countChange->isAnimating())
            count = moving->countChange->value();
        LikeButton::paint(&painter, heart, view_->heartOf(row), burst, count, view_, false);
    }

    ThemeShareGridView *view_;
};

ThemeShareGridView::ThemeShareGridView(QWidget *parent)
    : PaintedGridView(parent)
    , model_(new ThemeShareGridModel(this))
{
    setObjectName(QStringLiteral("themeShareGrid"));
    setAccessibleName(translate(QStringLiteral("主题")));
    setMark(Mark::followsKeys);
    FocusRing::setPaintsOwnRing(this);
    setItemDelegate(new ThemeShareCardDelegate(this));
    setModel(model_);
    spinner_.setInterval(kSpinFrameMs);
    connect(&spinner_, &QTimer::timeout, this, [this] { spin(); });
    // The loader is shared by the whole program, so pictures of other views are announced here
    // too; coverArrived() picks out its own by key.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this,
            [this](const QString &key) { coverArrived(key); });
    inkFrames_.setInterval(kSpinFrameMs);
    connect(&inkFrames_, &QTimer::timeout, this, [this] { updateMark(); });
}

ThemeShareGridView::~ThemeShareGridView() = default;

// showBillTypes decides in coverOf() whether a card has a picture at all, so the covers are
// derived again before the layout that reads their proportions. Their states start unset, and the
// next paint asks for the ones it exposes.
void ThemeShareGridView::setLook(const Look &look)
{
    look_ = look;
    for (int row = 0; row < covers_.size(); ++row)
        covers_[row] = coverOf(model_->themes[row]);
    relayoutCells();
}

void ThemeShareGridView::setColumns(int columns)
{
    // Zero or a negative number is taken as one column, and an unchanged number costs no new
    // layout.
    columns = std::max(1, columns);
    if (columns == columns_)
        return;
    columns_ = columns;
    relayoutCells();
}

const QList<ThemeShareBean> &ThemeShareGridView::themes() const
{
    return model_->themes;
}

// Gives -1 for an id that is no longer shown, as happens when an animation outlives its card;
// updateHeart() ignores that row. Of equal ids the first row is found.
int ThemeShareGridView::rowOf(qint64 id) const
{
    const QList<ThemeShareBean> &shown = model_->themes;
    for (int row = 0; row < shown.size(); ++row) {
        if (shown[row].id == id)
            return row;
    }
    return -1;
}

void ThemeShareGridView::setThemes(const QList<ThemeShareBean> &themes)
{
    const QList<ThemeShareBean> &shown = model_->themes;
    // True when the shown ids, in order, begin the new list. From 1, 2 to 1, 2, 3 the rows stay
    // and 3 is appended; 2, 1 or 1 alone replaces everything. An empty grid always counts as a
    // beginning.
    bool prefix = themes.size() >= shown.size();
    for (qsizetype i = 0; prefix && i < shown.size(); ++i)
        prefix = themes[i].id == shown[i].id;
    // The covers before the rows, so that the placement the rows ask for
    // knows their proportions.
    if (!prefix) {
        // The entries hold plain pointers to controllers whose parent is the view. Clearing the
        // hash alone would leave them alive until the view goes.
        for (const Heart &heart : std::as_const(hearts_)) {
            heart.burst->deleteLater();
            heart.countChange->deleteLater();
        }
        hearts_.clear();
        covers_.clear();
        for (const ThemeShareBean &theme : themes)
            covers_.append(coverOf(theme));
        coversRequested_ = false;
        model_->reset(themes);
        return;
    }
    // A like changes a card's heart, a further page adds cards: the cards
    // shown stay, so that a long grid is not laid out again for either.
    const int kept = int(shown.size());
    // Equal ids do not mean equal content, so each kept row is still compared and replaced where
    // its card would look different.
    for (int row = 0; row < kept; ++row) {
        if (!sameThemeCard(shown[row], themes[row]))
            setTheme(row, themes[row]);
    }
    if (themes.size() == kept)
        return;
    const QList<ThemeShareBean> more = themes.mid(kept);
    for (const ThemeShareBean &theme : more)
        covers_.append(coverOf(theme));
    // Lets the next paint queue requestCovers() again for the new rows; rows that have a state
    // already are passed over there.
    coversRequested_ = false;
    model_->append(more);
}

void ThemeShareGridView::setTheme(int row, const ThemeShareBean &theme)
{
    if (row < 0 || row >= model_->themes.size())
        return;
    // A copy, not a reference, as the next line overwrites the row it is compared with.
    const ThemeShareBean was = model_->themes[row];
    model_->themes[row] = theme;
    // A changed like or title leaves cover and placement alone. Another picture, other types or
    // another author need a new cover and may change the card's height.
    const bool sameLook = ThemeShareCard::pictureAddress(was) == ThemeShareCard::pictureAddress(theme)
        && was.onlyBillTypes == theme.onlyBillTypes && was.billTypes == theme.billTypes && was.user == theme.user;
    // Comes after the model has the new bean, which applyHeart() reads.
    applyHeart(row);
    if (!sameLook) {
        covers_[row] = coverOf(theme);
        // Before the layout, so that a picture already decoded contributes its proportions to it.
        refreshCover(row);
        relayoutCells();
    }
    model_->changed(row);
}

ThemeShareCardOptions ThemeShareGridView::optionsOf(int row) const
{
    ThemeShareCardOptions options;
    options.theme = model_->themes.value(row);
    options.showBillTypes = look_.showBillTypes;
    options.iconColumns = look_.iconColumns;
    options.iconSize = look_.iconSize;
    // The function does nothing, since a tap on the mark is answered by mouseReleaseEvent() with
    // deleteTapped.
    if (look_.saved)
        options.onDelete = [] {};
    return options;
}

int ThemeShareGridView::iconColumnsNow() const
{
    // The number follows the width of the window, not of the grid. Measuring and painting both ask
    // here, as a different number in one of them would put the icons outside their preview.
    const QWidget *place = window();
    return ThemeShareCard::iconColumnsFor(look_.iconColumns, place ? place->width() : width());
}

QSize ThemeShareGridView::heartSize(int row) const
{
    if (look_.saved)
        return {kMarkSide, kMarkSide};
    // The size depends on the count's text and the font, so it can change with a tap.
    LikeButton::Look look = heartOf(row);
    return LikeButton::sizeFor(look, font());
}

// Adds the preview, the footer and the card's margins. With a preview of 229.3, a footer of 44 and
// margins of 4 above and below, that is 230 + 44 + 8 = 282. The footer is as high as the avatar or
// the heart, whichever is higher, plus its padding.
double ThemeShareGridView::cardHeight(int row, double width) const
{
    const QMargins margin = ZyCard::resolvedMargin(std::nullopt, this);
    const double inner = width - margin.left() - margin.right();
    const int footer
        = ThemeShareCard::kFooterPadding * 2 + std::max(ThemeShareCard::kAvatarSize, heartSize(row).height());
    const double preview
        = ThemeShareCard::previewHeightFor(optionsOf(row), iconColumnsNow(), covers_[row].ratio, inner);
    return int(std::ceil(preview)) + footer + margin.top() + margin.bottom();
}

ThemeShareGridView::Placement ThemeShareGridView::place(double width) const
{
    const int rows = int(model_->themes.size());
    // Every card spans one column. Its height is measured at the column's width rounded down, so a
    // column of 166.67 is measured as 166.
    const StaggeredPlacement placed
        = staggeredPlacement(columns_, width, kSpacing, kSpacing, QList<int>(rows, 1),
                             [this](int row, double cellWidth) { return cardHeight(row, std::floor(cellWidth)); });
    Placement placement;
    placement.height = placed.height;
    placement.cells.reserve(rows);
    for (const QRectF &cell : placed.cells) {
        // Whole pixels, edges rounded the same way, so neighbours keep the
        // spacing (as the masonry layout places widgets).
        const QPoint topLeft(int(std::round(cell.left())), int(std::round(cell.top())));
        // For example, with a spacing of 8, cells from 0 to 166.67 and from 174.67 on get the
        // edges 167 and 175, which are still 8 apart. Rounding the widths instead would let the
        // gaps vary.
        const QPoint bottomRight(int(std::round(cell.right())), int(std::round(cell.bottom())));
        placement.cells.append(
            QRectF(QRect(topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()))));
    }
    return placement;
}

int ThemeShareGridView::startRow() const
{
    return count() > 0 ? 0 : -1;
}

// The one place that divides a cell: the delegate, previewRect() and trailingRect() use it, so
// what is painted and what can be tapped stay together.
ThemeShareGridView::Parts ThemeShareGridView::partsOf(int row, const QRectF &cell) const
{
    Parts parts;
    const QMargins margin = ZyCard::resolvedMargin(std::nullopt, this);
    const BoxDecoration decoration = ZyCard::resolvedDecoration({}, this);
    int inset = 0;
    // The outline lies inside the card, and the body starts within it. A width of 1.5 takes 2,
    // keeping the body on whole pixels.
    if (decoration.border.isValid() && decoration.border.alpha() > 0 && decoration.borderWidth > 0)
        inset = int(std::ceil(decoration.borderWidth));
    parts.card = cell.marginsRemoved(QMarginsF(margin));
    parts.body = cell.marginsRemoved(QMarginsF(margin + QMargins(inset, inset, inset, inset)));
    parts.previewHeight
        = ThemeShareCard::previewHeightFor(optionsOf(row), iconColumnsNow(), covers_[row].ratio, parts.body.width());
    const QSize heart = heartSize(row);
    const double x = parts.body.width() - ThemeShareCard::kFooterPadding - heart.width();
    // Centred in the footer, then cut to a whole pixel: with a body of 300, a preview of 250.4 and
    // a heart of 28, it is 250.4 + 10.8 = 261.2, so 261.
    const int y = int(parts.previewHeight + (parts.body.height() - parts.previewHeight - heart.height()) / 2);
    parts.heart = QRectF(parts.body.left() + x, parts.body.top() + y, heart.width(), heart.height());
    return parts;
}

// Empty for a row without a cell. A height of 120.4 becomes 121, so the last, partly covered line
// of pixels is repainted too.
QRectF ThemeShareGridView::previewRect(int row) const
{
    const QRectF cell = cellRect(row);
    if (cell.isNull())
        return {};
    const Parts parts = partsOf(row, cell);
    return QRectF(parts.body.topLeft(), QSizeF(parts.body.width(), std::ceil(parts.previewHeight)));
}

QRectF ThemeShareGridView::trailingRect(int row) const
{
    const QRectF cell = cellRect(row);
    return cell.isNull() ? QRectF() : partsOf(row, cell).heart;
}

// Empty in the saved look, which also keeps updateHeart() and the burst painting from doing
// anything more there.
QRectF ThemeShareGridView::heartRect(int row) const
{
    return look_.saved ? QRectF() : trailingRect(row);
}

QRectF ThemeShareGridView::deleteRect(int row) const
{
    return look_.saved ? trailingRect(row) : QRectF();
}

// Only the pressed row gets a ripple; the others get at most the hover. Times count from the
// press: 400 ms after it, with the release at 150, the ink has been fading for 250.
InkRipple::State ThemeShareGridView::markInk(int row) const
{
    InkRipple::State state;
    if (row == markInk_.row && markInk_.pressed.isValid()) {
        const qint64 since = markInk_.pressed.elapsed();
        std::optional<qint64> released;
        if (markInk_.releasedAt)
            released = since - *markInk_.releasedAt;
        state = InkRipple::stateAfter(QRectF(0, 0, kMarkSide, kMarkSide), markInk_.origin, since, released);
    }
    state.hovered = row == hoveredMark_;
    return state;
}

void ThemeShareGridView::setMarkHovered(int row)
{
    if (row == hoveredMark_)
        return;
    const int was = hoveredMark_;
    hoveredMark_ = row;
    // Both the mark that was left and the one entered are repainted; -1 stands for no mark and is
    // skipped.
    for (const int changed : {was, row}) {
        if (changed >= 0)
            viewport()->update(trailingRect(changed).toAlignedRect());
    }
}

void ThemeShareGridView::updateMark()
{
    if (markInk_.row < 0)
        return;
    // update() only queues a paint. On the last pass the row is already -1 when that paint comes,
    // so the mark is drawn without ink.
    viewport()->update(trailingRect(markInk_.row).toAlignedRect());
    const qint64 since = markInk_.pressed.elapsed();
    const std::optional<qint64> released
        = markInk_.releasedAt ? std::optional<qint64>(since - *markInk_.releasedAt) : std::nullopt;
    if (!InkRipple::movesAfter(since, released)) {
        inkFrames_.stop();
        markInk_.row = -1;
    }
}

LikeButton::Look ThemeShareGridView::heartOf(int row) const
{
    LikeButton::Look look;
    look.iconSize = ThemeShareCard::kHeartSize;
    const ThemeShareBean theme = model_->themes.value(row);
    const auto moving = hearts_.constFind(theme.id);
    // An entry in hearts_ goes before the theme, so a tap shows at once while the model still
    // holds the old like.
    if (moving != hearts_.cend()) {
        look.liked = moving->liked;
        look.count = moving->count;
        look.previousCount = moving->previousCount;
    } else {
        look.liked = theme.isLiked;
        look.count = likeCountOf(theme);
        look.previousCount = look.count;
    }
    return look;
}

bool ThemeShareGridView::isBursting(int row) const
{
    const auto moving = hearts_.constFind(model_->themes.value(row).id);
    return moving != hearts_.cend() && moving->burst->isAnimating();
}

// Gives none both for a loaded cover and for one without a state, so a value means that something
// is painted over the preview.
std::optional<ImageLoadState> ThemeShareGridView::coverState(int row) const
{
    if (row < 0 || row >= covers_.size() || !covers_[row].shown || *covers_[row].shown == ImageLoadState::loaded)
        return std::nullopt;
    return covers_[row].shown;
}

// Without an address, the key stays empty and refreshCover() never asks the loader for this row.
ThemeShareGridView::Cover ThemeShareGridView::coverOf(const ThemeShareBean &theme)
{
    const bool grid = ThemeShareCard::showsTypeGrid(theme, look_.showBillTypes);
    const QString address = grid ? QString() : ThemeShareCard::pictureAddress(theme);
    Cover cover;
    if (!address.isEmpty()) {
        cover.source = AppNetworkImageProvider::source(address, ThemeShareCard::kPictureRetries);
        cover.key = ImageLoader::keyOf(cover.source);
        // The proportions from the picture's header, so that the grid lays
        // out once, before the picture is decoded.
        takeRatio(cover, ImageLoader::instance().naturalSize(cover.source));
    }
    return cover;
}

// Tells whether the proportions really changed, since a true answer leads to a new layout. The
// size from the header and that of the decoded picture normally agree, so the second one changes
// nothing. Sizes with a zero side are refused before the division; 400 by 300 gives 1.333.
bool ThemeShareGridView::takeRatio(Cover &cover, const std::optional<QSize> &size)
{
    if (!size || size->height() <= 0 || size->width() <= 0)
        return false;
    const double ratio = double(size->width()) / size->height();
    if (cover.ratio && std::abs(*cover.ratio - ratio) <= 1e-6)
        return false;
    cover.ratio = ratio;
    return true;
}

// Asks the loader for the cover and records its state. A decoded picture gives the proportions;
// until there is one, the header is tried as long as no proportions are known. Called from
// painting, from requestCovers() and when a picture arrives.
void ThemeShareGridView::refreshCover(int row)
{
    Cover &cover = covers_[row];
    if (cover.key.isEmpty())
        return;
    ImageLoader &loader = ImageLoader::instance();
    const QImage picture = loader.request(cover.source);
    bool moved = false;
    if (!picture.isNull())
        moved = takeRatio(cover, picture.size());
    else if (!cover.ratio)
        moved = takeRatio(cover, loader.naturalSize(cover.source));
    if (moved)
        relayoutCells();
    // A picture decoded from bytes at hand is there within moments: no
    // loading state comes and goes for it.
    if (loader.isDecoding(cover.source))
        return;
    const ImageLoadState state = loader.state(cover.source);
    if (cover.shown == state)
        return;
    cover.shown = state;
    // The clock starts only together with the timer. Restarting it for each further cover would
    // make the indicators already turning jump back.
    if (state == ImageLoadState::loading && !spinner_.isActive()) {
        spinClock_.start();
        spinner_.start();
    }
}

void ThemeShareGridView::coverArrived(const QString &key)
{
    // Goes through all the rows without stopping at the first match, as several themes may show
    // the same picture.
    for (int row = 0; row < covers_.size(); ++row) {
        if (covers_[row].key != key)
            continue;
        refreshCover(row);
        // Also when the state stays: a paint that found the picture gone
        // from the cache drew nothing while it decoded again.
        updateCell(row);
    }
}

void ThemeShareGridView::requestCovers()
{
    if (coversRequested_)
        return;
    // Set first, so that further calls queued by earlier paints return at once.
    coversRequested_ = true;
    for (int row = 0; row < covers_.size(); ++row) {
        if (!covers_[row].shown)
            refreshCover(row);
    }
}

double ThemeShareGridView::spinAngle() const
{
    // One clock turns all the indicators alike: a quarter of the period gives 90 degrees. Before
    // anything has loaded the clock is not valid and the angle is 0.
    return spinClock_.isValid() ? double(spinClock_.elapsed() % kImageLoadSpinMs) * 360.0 / kImageLoadSpinMs : 0.0;
}

void ThemeShareGridView::spin()
{
    // Covers out of sight keep the timer going but are not repainted. It stops at the first frame
    // in which no row is loading, and refreshCover() starts it again.
    bool loading = false;
    const QRect shown = viewport()->visibleRegion().boundingRect();
    for (int row = 0; row < covers_.size(); ++row) {
        if (covers_[row].shown != ImageLoadState::loading)
            continue;
        loading = true;
        const QRect preview = previewRect(row).toAlignedRect();
        if (preview.intersects(shown))
            viewport()->update(preview);
    }
    if (!loading)
        spinner_.stop();
}

EmptyView *ThemeShareGridView::emptyTypes()
{
    // Made at the first need and owned by the viewport. It stays hidden, as the delegate only
    // renders it into the cards.
    if (!emptyTypes_) {
        EmptyViewOptions look;
        look.showTitle = false;
        look.padding = QMargins(8, 8, 8, 8);
        emptyTypes_ = new EmptyView(look, viewport());
        emptyTypes_->hide();
    }
    return emptyTypes_;
}

// Finds the heart's moving state or starts one from the theme. The returned reference points into
// hearts_ and must not be used after anything is inserted or removed there.
ThemeShareGridView::Heart &ThemeShareGridView::heartFor(int row)
{
    const ThemeShareBean &theme = model_->themes[row];
    auto found = hearts_.find(theme.id);
    if (found != hearts_.end())
        return *found;
    Heart heart;
    heart.liked = theme.isLiked;
    heart.count = likeCountOf(theme);
    heart.previousCount = heart.count;
    heart.burst = new AnimationController(std::chrono::milliseconds(LikeButton::kBurstMs), this);
    heart.countChange = new AnimationController(std::chrono::milliseconds(LikeButton::kCountMs), this);
    // The connections keep the id, not the row, since a theme may stand elsewhere or be gone by
    // the time they run.
    const qint64 id = theme.id;
    const auto repaint = [this, id] { updateHeart(rowOf(id)); };
    connect(heart.burst, &AnimationController::valueChanged, this, repaint);
    connect(heart.countChange, &AnimationController::valueChanged, this, repaint);
    const auto settle = [this, id](AnimationController::Status status) {
        if (status != AnimationController::Status::completed)
            return;
        // Once the signal is done: the heart may be in use where it ended.
        QMetaObject::invokeMethod(
            this, [this, id] { dropSettledHeart(id); }, Qt::QueuedConnection);
    };
    // Either animation may end first, so both report, and dropSettledHeart() lets go only when
    // neither runs.
    connect(heart.burst, &AnimationController::statusChanged, this, settle);
    connect(heart.countChange, &AnimationController::statusChanged, this, settle);
    return *hearts_.insert(id, heart);
}

void ThemeShareGridView::applyHeart(int row)
{
    const ThemeShareBean &theme = model_->themes[row];
    const auto moving = hearts_.find(theme.id);
    // Without an entry, the heart is painted from the theme, which already has the new values.
    if (moving == hearts_.end())
        return;
    // As the button takes a state set from outside: at once, the burst
    // stopped by an unlike, the count without rolling.
    Heart &heart = *moving;
    if (!theme.isLiked && heart.burst->isAnimating())
        heart.burst->setValue(1);
    heart.liked = theme.isLiked;
    const int count = likeCountOf(theme);
    // After a tap from 5 to 6, a theme that also says 6 leaves the roll running. One that says 8
    // ends the roll and shows 8 at once.
    if (heart.count != count) {
        heart.countChange->setValue(1);
        heart.count = count;
        heart.previousCount = count;
    }
    updateHeart(row);
    dropSettledHeart(theme.id);
}

// Can be called more than once for the same heart, by each animation and by applyHeart(); a
// missing entry is simply ignored. From here on the heart shows the theme's own like, so a new
// like must have reached the model by now, or the old one is shown until it does.
void ThemeShareGridView::dropSettledHeart(qint64 id)
{
    const auto moving = hearts_.find(id);
    if (moving == hearts_.end() || moving->burst->isAnimating() || moving->countChange->isAnimating())
        return;
    moving->burst->deleteLater();
    moving->countChange->deleteLater();
    hearts_.erase(moving);
    updateHeart(rowOf(id));
}

void ThemeShareGridView::tapHeart(int row)
{
    Heart &heart = heartFor(row);
    // Starts from the count shown, not from the theme's, so a second quick tap takes back the
    // first: 5 to 6, then 6 to 5. A count of 0 stays 0 on an unlike and does not roll.
    heart.previousCount = heart.count;
    heart.liked = !heart.liked;
    heart.count = heart.liked ? heart.count + 1 : std::max(0, heart.count - 1);
    if (heart.count != heart.previousCount)
        heart.countChange->forward(0);
    if (heart.liked)
        heart.burst->forward(0);
    else if (heart.burst->isAnimating())
        heart.burst->setValue(1);
    updateHeart(row);
    // Comes last, because a receiver that sets new themes may remove the entry that heart refers
    // to.
    Q_EMIT likeTapped(row);
}

void ThemeShareGridView::updateHeart(int row)
{
    if (row < 0)
        return;
    updateCell(row);
    // The sparks fly beyond the card.
    const QRectF heart = heartRect(row);
    if (heart.isNull())
        return;
    const double reach = LikeButton::burstReach(ThemeShareCard::kHeartSize);
    // The centre of the heart icon, not of the whole button with its count. A centre of 50, 60 and
    // a reach of 30 repaint the square from 20, 30 that is 60 wide.
    const QPointF centre = LikeButton::heartRectIn(heart.size(), heartOf(row), font()).center() + heart.topLeft();
    viewport()->update(QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach)).toAlignedRect());
}

// Gives the row whose trailing mark lies under the point, be it the heart or the delete mark, and
// -1 elsewhere.
int ThemeShareGridView::heartAt(const QPointF &point) const
{
    const int row = rowAt(point);
    return row >= 0 && trailingRect(row).contains(point) ? row : -1;
}

void ThemeShareGridView::paintEvent(QPaintEvent *event)
{
    // The covers of the cards about to be painted are asked for first, then
    // the others, off the window's thread.
    const QRect exposed = event->rect();
    for (int row = 0; row < covers_.size(); ++row) {
        if (!covers_[row].shown && !covers_[row].key.isEmpty() && cellRect(row).intersects(QRectF(exposed)))
            refreshCover(row);
    }
    PaintedGridView::paintEvent(event);
    // Queued behind this paint, so the cards in sight are asked for first and the rest do not hold
    // up the painting.
    if (!coversRequested_)
        QTimer::singleShot(0, this, [this] { requestCovers(); });
    if (hearts_.isEmpty())
        return;
    // The bursts above every card, as they fly over the neighbours.
    QPainter painter(viewport());
    for (auto moving = hearts_.cbegin(); moving != hearts_.cend(); ++moving) {
        if (!moving->burst->isAnimating())
            continue;
        // A heart whose theme has no row or cell gets an empty rectangle and is passed over.
        const int row = rowOf(moving.key());
        const QRectF heart = heartRect(row);
        if (heart.isNull())
            continue;
        // Found in the same way as in updateHeart(), so the sparks stay inside the square
        // repainted there.
        const QPointF centre = LikeButton::heartRectIn(heart.size(), heartOf(row), font()).center() + heart.topLeft();
        LikeButton::paintBurst(painter, centre, ThemeShareCard::kHeartSize, moving->burst->value());
    }
}

void ThemeShareGridView::mousePressEvent(QMouseEvent *event)
{
    pressedHeart_ = event->button() == Qt::LeftButton ? heartAt(event->position()) : -1;
    // A press on the heart or mark does not reach the base class, so it is not also taken as a
    // press on the card.
    if (pressedHeart_ >= 0) {
        if (look_.saved) {
            markInk_.row = pressedHeart_;
            // Kept relative to the mark, the coordinates in which the ripple is painted.
            markInk_.origin = event->position() - trailingRect(pressedHeart_).topLeft();
            markInk_.pressed.start();
            markInk_.releasedAt.reset();
            inkFrames_.start();
            updateMark();
        }
        event->accept();
        return;
    }
    PaintedGridView::mousePressEvent(event);
}

void ThemeShareGridView::mouseMoveEvent(QMouseEvent *event)
{
    viewport()->setCursor(rowAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (look_.saved)
        setMarkHovered(heartAt(event->position()));
    PaintedGridView::mouseMoveEvent(event);
}

void ThemeShareGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (pressedHeart_ < 0) {
        PaintedGridView::mouseReleaseEvent(event);
        return;
    }
    const int row = pressedHeart_;
    // Cleared before any signal goes out, so a receiver that runs its own events does not meet an
    // old press.
    pressedHeart_ = -1;
    event->accept();
    // Noted even if the pointer has left the mark, for without a release time the ink would be
    // treated as still held down.
    if (look_.saved && markInk_.row == row && markInk_.pressed.isValid())
        markInk_.releasedAt = markInk_.pressed.elapsed();
    // Sliding off before letting go calls the tap off: the release has to be over the mark of the
    // row that was pressed.
    if (event->button() != Qt::LeftButton || heartAt(event->position()) != row)
        return;
    if (!look_.saved) {
        tapHeart(row);
        return;
    }
    // The receiver may ask a question over the page: nothing of the view
    // runs after it.
    Q_EMIT deleteTapped(row);
}

void ThemeShareGridView::keyPressEvent(QKeyEvent *event)
{
    // The delete mark is not a stop of the keyboard of its own: Delete on
    // the keyboard's card asks for it.
    if (look_.saved && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier && currentRow() >= 0) {
        // Accepted before the signal, as the receiver may open a dialog and nothing is to be done
        // after it.
        event->accept();
        Q_EMIT deleteTapped(currentRow());
        return;
    }
    // The heart is not a stop of the keyboard of its own either: L on the
    // keyboard's card likes it, or takes the like back, as a tap on it does.
    if (!look_.saved && event->key() == Qt::Key_L && event->modifiers() == Qt::NoModifier && currentRow() >= 0) {
        event->accept();
        tapHeart(currentRow());
        return;
    }
    PaintedGridView::keyPressEvent(event);
}

bool ThemeShareGridView::viewportEvent(QEvent *event)
{
    // Leaving the viewport brings no further mouse move, so without this the last mark would stay
    // highlighted.
    if (event->type() == QEvent::Leave)
        setMarkHovered(-1);
    return PaintedGridView::viewportEvent(event);
}
