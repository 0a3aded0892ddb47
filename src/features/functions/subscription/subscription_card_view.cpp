/*
 * Draws subscriptions as cards in a list or as tiles in a grid, painted by delegates from values
 * prepared beforehand. setRows() turns the rows into cards, picks the columns and lays the view
 * out; updateRows() replaces only the cards that changed while ids and order stay the same.
 * Geometry comes from cardRect(), on which hit tests, action buttons and repaints rest. Mouse,
 * keyboard and menu share a few indices for the open card, the pressed card and the chosen action,
 * and running an action goes through runAction(), which closes the card first.
 */
#include "features/functions/subscription/subscription_card_view.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "core/db/beans/asset_extra.h"
#include "features/functions/subscription/subscription_figures.h"
#include "features/functions/subscription/subscription_manager_page.h"
#include "widgets/app_icons.h"
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/zy_card.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

const QString kSubscriptionCardDefaultIcon = QStringLiteral("assets/images/def_subscription_icon.svg");

// Used between the columns and between the rows of the list. The grid has no spacing; its tiles
// keep apart by their own margin.
constexpr int kListSpacing = 8;
constexpr int kTileMargin = 4;

// Falls back to a fixed red when the data centre has no payout colour.
QColor subscriptionPayoutColor()
{
    return DataCenter::instance().payoutColor().value_or(QColor(0xFFF44336));
}

// The picture is the row's first photo, or the default icon when it has none. `withDefault`
// matters only for rows with a photo, where it adds the default icon as the replacement image.
ZyImageOptions subscriptionIconOptions(const AssetBean &row, int side, bool withDefault)
{
    ZyImageOptions options;
    const QStringList photos = row.photoUrls();
    options.image = photos.isEmpty() ? kSubscriptionCardDefaultIcon : photos.first();
    if (withDefault || photos.isEmpty())
        options.defaultImage = kSubscriptionCardDefaultIcon;
    options.width = side;
    options.height = side;
    options.borderRadius = CornerRadii {8, 8, 8, 8};
    return options;
}

QFont subscriptionFont(const QFont &base, int pixelSize, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

// The card's shape inside its outline where it has one, as the card clips
// what it holds.
QPainterPath subscriptionCardInner(const QRectF &card, const BoxDecoration &decoration)
{
    // Without a visible border there is no outline to stay inside of, so the full shape is used.
    if (!decoration.border.isValid() || decoration.border.alpha() == 0)
        return decoration.cornerRadii().path(card);
    const double width = decoration.borderWidth;
    return decoration.cornerRadii().grown(-width).path(card.adjusted(width, width, -width, -width));
}

} // namespace

// Whatever depends on `now` is fixed here, the status text and a missing date among it. A face
// therefore ages, and updateRows() makes a new one when the status has changed.
SubscriptionCardFace SubscriptionCardFace::of(const AssetBean &subscription, const QDateTime &now)
{
    SubscriptionCardFace face;
    const SubscriptionExtra &extra = SubscriptionFigures::extraOf(subscription);
    // A subscription with a stop date gets no renewal mark, even if it is set to renew.
    face.renews = SubscriptionFigures::isRenewing(extra) && !extra.stopDate();
    face.icon = subscriptionIconOptions(subscription, kIcon, true);
    face.name = PaintedTextPart {subscription.name, 15};
    face.price = PaintedTextPart {
        NumExtension::numCurrencyWithCode(subscription.unitPrice, SubscriptionFigures::currencyOf(subscription), true),
        15, QFont::Bold, subscriptionPayoutColor()};
    face.date = PaintedTextPart {subscription.date.value_or(now).date().toString(QStringLiteral("yyyy-MM-dd")), 12,
                                 QFont::Normal, QColor(0xFF9E9E9E)};
    // A status without a valid colour passes none on, leaving the choice to the text colour given
    // at painting time.
    if (const std::optional<SubscriptionStatus::Text> status = SubscriptionStatus::text(subscription, now))
        face.status = PaintedTextPart {status->text, 12, QFont::Normal,
                                       status->color.isValid() ? std::optional<QColor>(status->color) : std::nullopt};
    return face;
}

QStringList SubscriptionCardFace::texts() const
{
    QStringList shown {name.text, price.text, date.text};
    if (status)
        shown << status->text;
    return shown;
}

// Paints two lines beside the icon: mark, name and price above, date and status below. The room
// for the icon is kept even when `withIcon` is false, so the text starts at the same place.
void SubscriptionCardFace::paint(QPainter &painter, const QRect &content, const QWidget *on, bool withIcon) const
{
    if (withIcon)
        ZyImage::paint(painter, QRectF(content.left() + kPadSide, content.top() + kPadTop, kIcon, kIcon), icon);
    const QFont base = on->font();
    const QColor text = on->palette().color(QPalette::WindowText);
    int x = content.left() + kPadSide + kIcon + kGap;
    // QRect::right() is the last pixel inside, so 1 is added to get the edge: a content rectangle
    // from 0 with width 300 gives 299 + 1 - kPadSide.
    const int right = content.right() + 1 - kPadSide;
    // Two lines and the gap between them together take up the icon's height.
    const int lineHeight = (kIcon - kLineGap) / 2;
    int y = content.top() + kPadTop;
    if (renews) {
        const QPixmap mark = AppIcons::pixmap(AppIcon::sync, 16, QColor(0xFF9C27B0), on->devicePixelRatioF());
        painter.drawPixmap(QPoint(x, y + (lineHeight - 16) / 2), mark);
        x += 16 + 4;
    }
    // The payout colour is the text colour in the dark theme: read as the card
    // paints, since the theme may have switched since the face was made.
    PaintedTextPart shownPrice = price;
    shownPrice.color = subscriptionPayoutColor();
    // The price is measured first and the name gets the rest. With 200 pixels of room and a price
    // 60 wide, the name has 200 - 60 - 4 = 136; a price wider than the room takes all of it and
    // the name gets 0.
    const int priceWidth = std::min(std::max(0, right - x), PaintedText::widthOf(base, shownPrice));
    PaintedText::paint(painter, base, name, text, x, y, std::max(0, right - x - priceWidth - 4), lineHeight);
    PaintedText::paint(painter, base, shownPrice, text, right - priceWidth, y, priceWidth, lineHeight);
    // Back to the start of the text, since the renewal mark may have moved x on the first line.
    x = content.left() + kPadSide + kIcon + kGap;
    y += lineHeight + kLineGap;
    const int dateWidth = std::min(std::max(0, right - x), PaintedText::widthOf(base, date));
    PaintedText::paint(painter, base, date, text, x, y, dateWidth, lineHeight);
    if (status) {
        const int statusX = x + dateWidth + 8;
        PaintedText::paint(painter, base, *status, text, statusX, y, std::max(0, right - statusX), lineHeight);
    }
}

// Serves names and descriptions to assistive tools. The delegates do not go through these roles
// but read the cards from the view.
QVariant SubscriptionCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const SubscriptionCard &card = rows_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.row.name;
    case Qt::AccessibleDescriptionRole:
        return card.face.texts().join(QLatin1Char(' '));
    default:
        return {};
    }
}

void SubscriptionCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const int row = index.row();
    const SubscriptionCard &card = view_->cards().rowAt(row);
    const QRect cell = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The current card has one ring at a time: around the card while no action is chosen, else
    // around the chosen button further down.
    const bool focused = view_->hasFocus() && row == view_->currentIndex();
    if (focused && view_->currentAction() < 0) {
        // The focus ring lies under the card, as a focused row drew it.
        QPen ring(ZyContextExtensions::tintColor(view_));
        ring.setWidthF(1.5);
        painter->setPen(ring);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(cell).adjusted(1, 1, -1, -1), 8, 8);
    }
    ZyCardOptions options;
    // Has to be the margin relayout() passes for the list. The row height there is the face's
    // height plus the resolved margin, so another value here would leave the face too much or too
    // little room.
    options.margin = QMargins(0, 0, 0, 0);
    // An open card's face slides aside for its buttons, as a swipe cell's
    // content does: the price at its end stays in view beside them.
    const int slide = view_->faceSlide(row);
    // The moved face would otherwise paint over the card to its left or outside the view.
    if (slide > 0)
        painter->setClipRect(cell, Qt::IntersectClip);
    const QRect box = cell.marginsRemoved(ZyCard::resolvedMargin(options.margin, view_)).translated(-slide, 0);
    DecoratedBox::paintDecoration(*painter, QRectF(box), ZyCard::resolvedDecoration(options, view_));
    card.face.paint(*painter,
                    box.adjusted(SubscriptionCardFace::kCardSidePadding, 0, -SubscriptionCardFace::kCardSidePadding, 0),
                    view_, true);
    painter->setClipping(false);

    // The buttons are placed from the card's unmoved rectangle, so they stay put while the face
    // slides. There is one rectangle per action, in the same order, which lets one index serve
    // both lists; a closed card has none.
    const QList<QRect> buttons = view_->actionRects(row);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        SwipeActionCell::paintActionButton(*painter, QRectF(buttons.at(i)), card.actions.at(i),
                                           view_->hoveredAction(row) == i, view_->pressedAction(row) == i);
        if (focused && i == view_->currentAction()) {
            QPen ring(ZyContextExtensions::color87(view_));
            ring.setWidthF(1.5);
            painter->setPen(ring);
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(QRectF(buttons.at(i)).adjusted(1, 1, -1, -1));
        }
    }
    painter->restore();
}

void SubscriptionTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const SubscriptionCard &card = view_->cards().rowAt(index.row());
    const QRect tile = option.rect;
    QPainter &p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    ZyCardOptions options;
    options.margin = QMargins(kTileMargin, kTileMargin, kTileMargin, kTileMargin);
    const QRect box = tile.marginsRemoved(ZyCard::resolvedMargin(options.margin, view_));
    const BoxDecoration decoration = ZyCard::resolvedDecoration(options, view_);
    DecoratedBox::paintDecoration(p, QRectF(box), decoration);

    // The measures follow the tile's height, as the layout of the grid sets.
    const double tileHeight = view_->tileHeight();
    // A tile 150 high gives inner 142, s = int(51.12) = 51, an icon side of 45 and a band 71 high.
    // At 118 high, 0.36 * 110 = 39.6 is raised to 42, so the icon is 36 and the band 62.
    const double inner = tileHeight - 8;
    const int s = int(std::clamp(0.36 * inner, 42.0, 72.0));
    const int side = std::clamp(s - 6, 26, 48);
    const bool large = tileHeight >= 118;
    const int spacing = tileHeight >= 102 ? 5 : 3;
    const QRect band(box.left(), box.top(), box.width(), s + 20);
    p.save();
    // Makes the band follow the card's rounded corners and keeps it off the border.
    p.setClipPath(subscriptionCardInner(QRectF(box), decoration), Qt::IntersectClip);
    // Expiry goes before the warning. The red tint starts at 7 days left; with 8 the band stays
    // plain.
    if (card.expired)
        p.fillRect(band, QColor(158, 158, 158, 40));
    else if (card.daysLeft && *card.daysLeft < 8)
        p.fillRect(band, QColor(244, 67, 54, 51));
    const QRect icon(band.left() + (band.width() - side) / 2, band.top() + (band.height() - side) / 2, side, side);
    // A copy with the real size, because cardOf() stores tile icons with side 0: the size is known
    // only from the tile's height.
    ZyImageOptions iconOptions = card.face.icon;
    iconOptions.width = side;
    iconOptions.height = side;
    if (card.expired) {
        // Drawn without a background, so the grey keeps the picture's transparency.
        QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be cleared before anything is drawn into
        // it.
        picture.fill(Qt::transparent);
        {
            // The inner block ends this painter before the picture is read for greying.
            QPainter into(&picture);
            ZyImage::paint(into, QRectF(0, 0, side, side), iconOptions);
        }
        p.drawImage(icon.topLeft(), SubscriptionStatus::greyed(picture));
    } else {
        ZyImage::paint(p, QRectF(icon), iconOptions);
    }

    // The name centred under the band, then the renewal mark and the price
    // centred together, each line as high as its text.
    const QColor text = view_->palette().color(QPalette::WindowText);
    const QFont nameFont = subscriptionFont(view_->font(), large ? 14 : 12, false);
    const QFontMetrics nameMetrics(nameFont);
    // Centred across the tile as a centred label places its text.
    const QString name = nameMetrics.elidedText(card.face.name.text, Qt::ElideRight, box.width());
    // Measured in a box far larger than the text, so that the result is the text's own size and
    // not that of the tile.
    const QRect nameBox = nameMetrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, name);
    const int nameHeight = nameBox.height();
    const int nameTop = band.bottom() + 1 + spacing;
    p.setFont(nameFont);
    p.setPen(text);
    p.drawText(QRect(box.left(), nameTop, box.width(), nameHeight), Qt::AlignHCenter | Qt::AlignTop, name);

    const QFont priceFont = subscriptionFont(view_->font(), large ? 16 : 13, true);
    const QFontMetrics priceMetrics(priceFont);
    const QRect priceBox = priceMetrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, card.face.price.text);
    const int mark = large ? 16 : 14;
    // The line is as high as the taller of text and mark, and both are centred in it: a 16 pixel
    // mark beside text 20 high starts 2 pixels down.
    const int priceHeight = std::max(priceBox.height(), card.face.renews ? mark : 0);
    const int priceTop = nameTop + nameHeight + spacing;
    // Mark and price are centred as one group. In a box 120 wide, a price of 60 with a mark of 16
    // and spacing 5 makes 81, so it starts at (120 - 81 + 1) / 2 = 20. A price of 130 caps the
    // group at 120; it starts at 0 and the price is elided to the 99 pixels after the mark.
    const int whole = std::min(box.width(), priceBox.width() + (card.face.renews ? mark + spacing : 0));
    int x = box.left() + (box.width() - whole + 1) / 2;
    if (card.face.renews) {
        const QPixmap glyph = AppIcons::pixmap(AppIcon::sync, mark, QColor(0xFF9C27B0), view_->devicePixelRatioF());
        p.drawPixmap(QPoint(x, priceTop + (priceHeight - mark) / 2), glyph);
        x += mark + spacing;
    }
    p.setFont(priceFont);
    p.setPen(card.face.price.color.value_or(text));
    const int room = std::max(0, box.right() + 1 - x);
    p.drawText(QRect(x, priceTop + (priceHeight - priceBox.height()) / 2, room, priceBox.height()),
               Qt::AlignLeft | Qt::AlignTop, priceMetrics.elidedText(card.face.price.text, Qt::ElideRight, room));
    // Drops the clip to the inner shape, which would cut off the focus ring drawn next along the
    // card's edge.
    p.restore();

    if (view_->hasFocus() && index.row() == view_->currentIndex()) {
        QPen ring(ZyContextExtensions::tintColor(view_));
        ring.setWidthF(1.5);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width, so the whole stroke lies inside the card.
        p.drawPath(decoration.cornerRadii().path(QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75)));
    }
    p.restore();
}

SubscriptionCardView::SubscriptionCardView(Mode mode, Callbacks callbacks, QWidget *parent)
    : PaintedListView(parent)
    , mode_(mode)
    , callbacks_(std::move(callbacks))
    , model_(new SubscriptionCardModel(this))
{
    setObjectName(mode == Mode::list ? QStringLiteral("SubscriptionList") : QStringLiteral("SubscriptionGrid"));
    // A card keeps its place and size whatever it shows.
    setChangesKeepRowHeights(true);
    // The cards flow left to right and wrap at the view's width; each cell
    // is as wide as its column, so the layout is the cards' own.
    setFlow(LeftToRight);
    setWrapping(true);
    // The view is made as high as its rows and has nothing to scroll by itself; currentChanged()
    // asks for scrollTo() explicitly.
    setAutoScroll(false);
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setModel(model_);
    if (mode == Mode::list)
        setItemDelegate(new SubscriptionCardDelegate(this));
    else
        setItemDelegate(new SubscriptionTileDelegate(this));
    // An opened row takes the same way as a click, through tap().
    connect(this, &PaintedListView::rowOpened, this, [this](int row) { tap(row); });
    // The action menu opens at the card it belongs to, not at the whole view.
    menuAnchor_ = new QWidget(this);
    menuAnchor_->setObjectName(QStringLiteral("SubscriptionCardAnchor"));
    menuAnchor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    menuAnchor_->hide();
    // A web icon arrives after the card that asked for it was painted.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this,
            [this](const QString &) { viewport()->update(); });
}

// Lets updateRows() notice that a status changed merely because time passed, while the stored row
// is the same. The null character keeps text and colour apart; no status gives an empty key.
QString SubscriptionCardView::statusKeyOf(const AssetBean &row, const QDateTime &now)
{
    const std::optional<SubscriptionStatus::Text> status = SubscriptionStatus::text(row, now);
    return status ? status->text + QChar(0) + status->color.name() : QString();
}

// The key is handed in because updateRows() has already worked it out for its comparison.
// cardsBuilt_ counts the cards made, so an update that changes one row raises it by one.
SubscriptionCard SubscriptionCardView::cardOf(const AssetBean &row, const QDateTime &now, QString statusKey)
{
    ++cardsBuilt_;
    SubscriptionCard card;
    card.row = row;
    card.statusKey = std::move(statusKey);
    card.face = SubscriptionCardFace::of(row, now);
    card.expired = SubscriptionStatus::isExpired(row, now);
    card.daysLeft = SubscriptionStatus::daysLeft(row, now);
    // Only list cards get actions. Tiles keep an empty list, and with it the swipe, the menu and
    // the action keys have nothing to act on in the grid.
    if (mode_ == Mode::list) {
        if (callbacks_.actionsOf)
            card.actions = callbacks_.actionsOf(row);
    } else {
        // A tile's icon takes its size from the tile; a web icon has no
        // default picture there.
        card.face.icon = subscriptionIconOptions(row, 0, false);
    }
    return card;
}

// Replaces all cards and is the one place where the column count is chosen, so a new width that
// should change the columns has to come through here.
void SubscriptionCardView::setRows(const QList<AssetBean> &rows, const QDateTime &now, double width)
{
    const int current = currentRow();
    // Kept by id, as the same index may hold another subscription afterwards.
    const std::optional<qint64> currentAid = current >= 0 ? rowAt(current).aid : std::nullopt;
    QList<SubscriptionCard> cards;
    cards.reserve(rows.size());
    for (const AssetBean &row : rows)
        cards.append(cardOf(row, now, statusKeyOf(row, now)));
    layoutWidth_ = width;
    if (mode_ == Mode::list) {
        columns_ = SubscriptionLayout::listColumns(width).columns;
    } else {
        const SubscriptionLayout::GridTiles tiles = SubscriptionLayout::gridTiles(width);
        columns_ = tiles.perRow;
        tileHeight_ = tiles.height;
    }
    // These indices belong to the old rows and are reset before the model changes. A mouse button
    // still held down then does nothing when released.
    revealed_ = pressed_ = pressedAction_ = hoverAction_ = -1;
    currentAction_ = -1;
    model_->setRows(std::move(cards));
    // Needs the new row count as well as the columns and tile height set above, hence its place
    // after all of them.
    relayout();
    if (currentAid)
        setCurrentRow(indexOf(*currentAid));
}

// The sizes are compared first because std::equal with three iterators reads as many cards as
// there are rows. Only ids and their order count here, not the content.
bool SubscriptionCardView::showsSameRows(const QList<AssetBean> &rows) const
{
    const QList<SubscriptionCard> &cards = model_->rows();
    return rows.size() == cards.size()
        && std::equal(rows.begin(), rows.end(), cards.begin(),
                      [](const AssetBean &row, const SubscriptionCard &card) { return row.aid == card.row.aid; });
}

// Returns how many cards were replaced. 0 means either that nothing changed or that the rows are
// not the shown ones; showsSameRows() tells the two apart, and in the second case setRows() is
// needed.
int SubscriptionCardView::updateRows(const QList<AssetBean> &rows, const QDateTime &now)
{
    if (!showsSameRows(rows))
        return 0;
    int changed = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString statusKey = statusKeyOf(rows.at(i), now);
        const SubscriptionCard &shown = model_->rowAt(int(i));
        // Both tests are needed: the key catches a status that moved on with time, the stored
        // values catch an edit that leaves the status alone.
        if (statusKey == shown.statusKey && rows.at(i).sameStoredValues(shown.row))
            continue;
        model_->setRow(int(i), cardOf(rows.at(i), now, std::move(statusKey)));
        ++changed;
    }
    const int current = currentRow();
    if (changed && current >= 0) {
        // The new card may have fewer actions than the old one, and describeCurrent() looks the
        // chosen action up by its index, so a stale one must be dropped first.
        if (currentAction_ >= model_->rowAt(current).actions.size())
            currentAction_ = -1;
        describeCurrent();
    }
    return changed;
}

int SubscriptionCardView::indexOf(qint64 aid) const
{
    for (int i = 0; i < count(); ++i)
        if (rowAt(i).aid == aid)
            return i;
    return -1;
}

// The row height comes first, since the view's height and the size of each cell are worked out
// from it. List rows take the card's margin on top of the face; a tile's height already includes
// it.
void SubscriptionCardView::relayout()
{
    const QMargins margin = ZyCard::resolvedMargin(mode_ == Mode::list ? QMargins() : QMargins(4, 4, 4, 4), this);
    rowHeight_ = mode_ == Mode::list ? SubscriptionCardFace::kHeight + margin.top() + margin.bottom()
                                     : int(std::lround(tileHeight_));
    setFixedHeight(rowsHeight(width()));
    relayoutRows();
    // Laid out now rather than at the next paint, where the layout would ask
    // for a second paint of the whole view.
    executeDelayedItemsLayout();
}

// The column count stays as setRows() chose it; a new width only makes the cards wider or
// narrower.
void SubscriptionCardView::resizeEvent(QResizeEvent *event)
{
    PaintedListView::resizeEvent(event);
    executeDelayedItemsLayout();
}

int SubscriptionCardView::rowsHeight(int) const
{
    // Rounds up: 5 cards in 2 columns give (5 + 2 - 1) / 2 = 3 rows. With rows 70 high in the list
    // that is 3 * 70 + 2 * 8 = 226, with no spacing after the last row. No cards give height 0.
    const int rows = (count() + columns_ - 1) / std::max(1, columns_);
    const int spacing = mode_ == Mode::list ? kListSpacing : 0;
    return rows == 0 ? 0 : rows * rowHeight_ + (rows - 1) * spacing;
}

QSize SubscriptionCardView::sizeHint() const
{
    return {int(layoutWidth_), height()};
}

// A minimum width of 0 lets the parent make the view as narrow as it needs.
QSize SubscriptionCardView::minimumSizeHint() const
{
    return {0, height()};
}

// The card itself, without the spacing around it; an index out of range gives an empty rectangle.
QRect SubscriptionCardView::cardRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const int spacing = mode_ == Mode::list ? kListSpacing : 0;
    const int column = index % columns_;
    const int row = index / columns_;
    // Columns share the width as evenly as whole points allow.
    const double each = (width() - (columns_ - 1) * spacing) / double(columns_);
    const int left = columnLeft(column);
    // Both edges are rounded, not the width, so the columns always end at the view's edge. With
    // width 301, 2 columns and spacing 8, each share is 146.5: the first card spans 0 to 147, the
    // second 155 to 301.
    const int right = int(std::lround(column * (each + spacing) + each));
    return QRect(left, row * (rowHeight_ + spacing), right - left, rowHeight_);
}

// The cell Qt's flow works with, larger than the card: it reaches to the next column and takes in
// the spacing below. For width 301 and 2 columns the cells are 155 and 145 wide, 300 in all, so
// both fit on one line and a third wraps.
QSize SubscriptionCardView::cellSize(int index) const
{
    const QRect box = cardRect(index);
    if (box.isEmpty())
        return {};
    const int spacing = mode_ == Mode::list ? kListSpacing : 0;
    const int column = index % columns_;
    // Qt's flow starts a new line once a cell reaches the view's edge.
    const int right = column == columns_ - 1 ? width() - 1 : columnLeft(column + 1);
    return QSize(std::max(1, right - box.left()), rowHeight_ + spacing);
}

int SubscriptionCardView::columnLeft(int column) const
{
    const int spacing = mode_ == Mode::list ? kListSpacing : 0;
    // Columns share the width as evenly as whole points allow.
    const double each = (width() - (columns_ - 1) * spacing) / double(columns_);
    return int(std::lround(column * (each + spacing)));
}

// Answers with the card rather than the flow's cell, so the spacing belongs to no item here.
QRect SubscriptionCardView::visualRect(const QModelIndex &index) const
{
    return index.isValid() ? cardRect(index.row()) : QRect();
}

QModelIndex SubscriptionCardView::indexAt(const QPoint &point) const
{
    const int index = cardAt(point);
    return index >= 0 ? model_->index(index) : QModelIndex();
}

// Unlike accessibleNameAt(), this needs a valid index. Date and status are left out for tiles,
// which do not paint them.
QStringList SubscriptionCardView::textsAt(int index) const
{
    const SubscriptionCardFace &face = model_->rowAt(index).face;
    return mode_ == Mode::list ? face.texts() : QStringList {face.name.text, face.price.text};
}

QString SubscriptionCardView::accessibleNameAt(int index) const
{
    return index >= 0 && index < count() ? rowAt(index).name : QString();
}

QList<SwipeCellAction> SubscriptionCardView::actionsAt(int index) const
{
    return index >= 0 && index < count() ? model_->rowAt(index).actions : QList<SwipeCellAction>();
}

bool SubscriptionCardView::actionsShown(int index) const
{
    if (index < 0 || index >= count() || model_->rowAt(index).actions.isEmpty())
        return false;
    // Only a drag, a right click or the menu key opens a card (or the
    // keyboard on one of its actions): a plain click or the pointer passing
    // over it leaves the amount in view and the card's actions out of reach.
    return index == revealed_ || (index == currentRow() && hasFocus() && (keyboardCurrent_ || currentAction_ >= 0));
}

// How far the face moves left, as follows from the number of buttons; 0 while the card is closed.
int SubscriptionCardView::faceSlide(int index) const
{
    if (!actionsShown(index))
        return 0;
    QList<int> widths;
    for (qsizetype i = 0; i < model_->rowAt(index).actions.size(); ++i)
        widths.append(SwipeActionCell::kButtonSize);
    return SwipeActionCell::slideFor(widths);
}

// Placed from the right edge inwards, so the list is filled with empty rectangles first and then
// set from the back. Of two actions, the second lies one gap inside the card's edge and the first
// a button and a gap further left, while index i still means action i.
QList<QRect> SubscriptionCardView::actionRects(int index) const
{
    QList<QRect> rects;
    if (!actionsShown(index))
        return rects;
    const QRect box = cardRect(index);
    const int size = SwipeActionCell::kButtonSize;
    int x = box.right() + 1 - SwipeActionCell::kButtonGap;
    const int y = box.top() + (box.height() - size) / 2;
    const qsizetype n = model_->rowAt(index).actions.size();
    for (qsizetype i = 0; i < n; ++i)
        rects.append(QRect());
    for (qsizetype i = n - 1; i >= 0; --i) {
        x -= size;
        rects[i] = QRect(x, y, size, size);
        x -= SwipeActionCell::kButtonGap;
    }
    return rects;
}

// hoverAction_ is a single value for the whole view, so it is reported only for the row under the
// pointer.
int SubscriptionCardView::hoveredAction(int index) const
{
    return index >= 0 && index == hoveredRow() ? hoverAction_ : -1;
}

// A button looks pressed only while the pointer is still on it; sliding off takes the look away,
// just as releasing there runs nothing.
int SubscriptionCardView::pressedAction(int index) const
{
    return index >= 0 && index == pressed_ && pressedAction_ == hoverAction_ ? pressedAction_ : -1;
}

// -1 clears the current card, and indices beyond the rows are ignored. An action the card does not
// have becomes -1, the card itself. Callers rely on this when they pass `size - 1` for the last
// action of a card that may have none.
void SubscriptionCardView::setCurrentIndex(int index, int action)
{
    if (index < -1 || index >= count())
        return;
    const int before = currentRow();
    currentAction_ = index >= 0 && action >= 0 && action < model_->rowAt(index).actions.size() ? action : -1;
    if (index < 0) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (index != before) {
        // currentChanged() keeps the action chosen here.
        const int chosen = currentAction_;
        setCurrentRow(index);
        currentAction_ = chosen;
    }
    // Both cards are repainted, since the ring and the open buttons move from one to the other.
    updateCard(before);
    updateCard(index);
    describeCurrent();
}

void SubscriptionCardView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The keyboard's step or a press lands on the card itself.
    currentAction_ = -1;
    PaintedListView::currentChanged(current, previous);
    if (current.isValid()) {
        scrollTo(current);
        describeCurrent();
    }
}

// The cards are painted and not widgets of their own, so the view takes on the name and
// description of the current card, or the label of the chosen action. currentAction_ must be
// within the card's actions here.
void SubscriptionCardView::describeCurrent()
{
    const int current = currentRow();
    if (current < 0)
        return;
    setAccessibleName(accessibleNameAt(current));
    const SwipeCellAction *shown = currentAction_ >= 0 ? &model_->rowAt(current).actions.at(currentAction_) : nullptr;
    setAccessibleDescription(shown ? shown->label : textsAt(current).join(QLatin1Char(' ')));
}

// One card is open at a time. Asking for a card without actions changes nothing, not even the card
// open now.
void SubscriptionCardView::reveal(int index)
{
    if (index < 0 || index >= count() || model_->rowAt(index).actions.isEmpty())
        return;
    const int before = revealed_;
    revealed_ = index;
    updateCard(before);
    updateCard(index);
}

void SubscriptionCardView::runAction(int index, int action)
{
    if (index < 0 || index >= count() || action < 0 || action >= model_->rowAt(index).actions.size())
        return;
    // Every action first closes the card again; it may rebuild the page.
    const std::function<void()> press = model_->rowAt(index).actions.at(action).onPress;
    revealed_ = -1;
    if (currentAction_ >= 0)
        currentAction_ = -1;
    updateCard(index);
    // Comes last: the press may lead to new rows, so no index held here is used after it.
    if (press)
        press();
}

void SubscriptionCardView::openActionMenu(int index)
{
    if (index < 0 || index >= count() || model_->rowAt(index).actions.isEmpty())
        return;
    menuAnchor_->setGeometry(cardRect(index));
    // The menu can stay open while the rows change, so each entry remembers the id and looks up
    // the index when chosen. A card that moved from 3 to 1 is still found; one that is gone gives
    // -1, which runAction() ignores.
    const qint64 aid = rowAt(index).aid.value_or(0);
    QPointer<SubscriptionCardView> self(this);
    // A copy whose handlers are replaced, so that choosing from the menu goes through runAction()
    // and closes the card like a click on the button.
    QList<SwipeCellAction> closing = model_->rowAt(index).actions;
    for (int action = 0; action < closing.size(); ++action)
        closing[action].onPress = [self, aid, action] {
            if (self)
                self->runAction(self->indexOf(aid), action);
        };
    SwipeActionCell::openActionMenu(menuAnchor_, std::move(closing));
}

void SubscriptionCardView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    // A card keeps its place and size whatever it shows (see the
    // constructor): only the changed cards are painted again.
    PaintedListView::dataChanged(topLeft, bottomRight, roles);
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
        updateCard(row);
}

// An index out of range, -1 included, does nothing, so callers can pass revealed_ or the previous
// current row unchecked. The repaint reaches 2 pixels beyond the card.
void SubscriptionCardView::updateCard(int index)
{
    if (index >= 0 && index < count())
        viewport()->update(cardRect(index).adjusted(-2, -2, 2, 2));
}

// The row comes from a division, so only that row's columns are tested. With rows 70 high and
// spacing 8, y = 75 gives row 0, but its cards end at 70: the point lies in the gap and the result
// is -1.
int SubscriptionCardView::cardAt(const QPoint &point) const
{
    const int spacing = mode_ == Mode::list ? kListSpacing : 0;
    if (point.y() < 0)
        return -1;
    const int row = point.y() / std::max(1, rowHeight_ + spacing);
    for (int column = 0; column < columns_; ++column) {
        const int index = row * columns_ + column;
        if (index < count() && cardRect(index).contains(point))
            return index;
    }
    return -1;
}

// A closed card has no rectangles, so this gives -1 for any point on it.
int SubscriptionCardView::actionAt(int index, const QPoint &point) const
{
    const QList<QRect> rects = actionRects(index);
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (rects.at(i).contains(point))
            return int(i);
    return -1;
}

// Returns whether another button, or none, is now under the pointer. A move within the same button
// or over a closed card's face changes nothing.
bool SubscriptionCardView::hoverMoved(int row, const QPoint &point)
{
    const int action = row >= 0 ? actionAt(row, point) : -1;
    const bool changed = action != hoverAction_;
    hoverAction_ = action;
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return changed;
}

void SubscriptionCardView::tap(int index)
{
    if (index >= 0 && index < count() && callbacks_.onTap)
        callbacks_.onTap(rowAt(index));
}

bool SubscriptionCardView::event(QEvent *event)
{
    // The dark theme's card margin depends on where the view sits.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        relayout();
    // Tab has to be caught here, because QWidget::event() turns it into a focus change before
    // keyPressEvent() would see it. Shift with Tab may arrive as Backtab or as Tab with the
    // modifier; both step backwards.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            keyboardCurrent_ = true;
            // Within the view Tab walks its stops; past the last it leaves.
            if (stepFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)))
                return true;
        }
    }
    return PaintedListView::event(event);
}

// Moves to the next or previous stop. Two cards with two actions each are walked as card, action
// 0, action 1, then the same for the second card, and in reverse going back. False at either end
// lets the focus leave the view.
bool SubscriptionCardView::stepFocus(bool forward)
{
    if (count() == 0)
        return false;
    const int current = currentRow();
    if (current < 0) {
        setCurrentIndex(forward ? 0 : count() - 1);
        return true;
    }
    const int actions = int(model_->rowAt(current).actions.size());
    if (forward) {
        if (currentAction_ + 1 < actions)
            setCurrentIndex(current, currentAction_ + 1);
        else if (current + 1 < count())
            setCurrentIndex(current + 1);
        else
            return false;
    } else {
        // From action 0 this passes -1, the card itself. From the card, the next step back goes to
        // the last action of the card before it.
        if (currentAction_ >= 0)
            setCurrentIndex(current, currentAction_ - 1);
        else if (current > 0)
            setCurrentIndex(current - 1, int(model_->rowAt(current - 1).actions.size()) - 1);
        else
            return false;
    }
    return true;
}

void SubscriptionCardView::keyPressEvent(QKeyEvent *event)
{
    // Any key marks the current card as reached by keyboard, which makes actionsShown() open it
    // while the view has focus.
    keyboardCurrent_ = true;
    const int index = currentRow();
    const bool valid = index >= 0;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Space:
        if (valid) {
            if (currentAction_ >= 0)
                runAction(index, currentAction_);
            else
                tap(index);
            return;
        }
        break;
    // Runs whichever action stands first in the card's list, so the order in which the actions are
    // supplied decides what these keys do.
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (valid && !model_->rowAt(index).actions.isEmpty()) {
            runAction(index, 0);
            return;
        }
        break;
    case Qt::Key_Menu:
        if (valid) {
            reveal(index);
            openActionMenu(index);
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With Ctrl held, the arrows ask for the card to be moved by -1 or +1, in the list only.
        // The key stops here even when there is nothing to move, so the current card does not
        // change instead.
        if (ctrl) {
            if (valid && callbacks_.onMove && mode_ == Mode::list)
                callbacks_.onMove(rowAt(index), event->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
        break;
    default:
        break;
    }
    // Enter opens the card; the arrows, Home and End move the current card.
    PaintedListView::keyPressEvent(event);
}

void SubscriptionCardView::mousePressEvent(QMouseEvent *event)
{
    keyboardCurrent_ = false;
    const QPoint point = event->position().toPoint();
    // Other buttons record no pressed card, so their release neither taps nor runs an action.
    pressed_ = event->button() == Qt::LeftButton ? cardAt(point) : -1;
    pressedAction_ = pressed_ >= 0 ? actionAt(pressed_, point) : -1;
    pressPoint_ = event->position();
    // This holds for a press on the open card's own face as well as on another card; a press in a
    // gap leaves the open card open. Clearing pressed_ is what makes the release do nothing.
    if (pressed_ >= 0 && pressedAction_ < 0 && revealed_ >= 0) {
        // A press beside the open actions closes them and taps nothing.
        const int open = revealed_;
        revealed_ = -1;
        updateCard(open);
        pressed_ = -1;
        return;
    }
    if (pressed_ >= 0) {
        setFocus(Qt::MouseFocusReason);
        setCurrentIndex(pressed_);
    }
    updateCard(pressed_);
    event->accept();
}

void SubscriptionCardView::mouseMoveEvent(QMouseEvent *event)
{
    // Only a press on a card with actions, and not on one of its buttons, can become a swipe. The
    // distance is counted leftwards from the press; moving right or up and down does not add to
    // it.
    if (pressed_ >= 0 && pressedAction_ < 0 && !model_->rowAt(pressed_).actions.isEmpty()
        && pressPoint_.x() - event->position().x() >= SwipeActionCell::kSwipeDistance) {
        // A swipe to the left reveals the actions; releasing it is no tap.
        revealed_ = pressed_;
        pressed_ = -1;
        updateCard(revealed_);
    }
    // The hovered card and the button under the pointer.
    PaintedListView::mouseMoveEvent(event);
}

void SubscriptionCardView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    const int pressed = pressed_;
    const int pressedAction = pressedAction_;
    // Cleared before a tap or action runs, as either may bring new rows; the rest of the method
    // works on the local copies.
    pressed_ = pressedAction_ = -1;
    updateCard(pressed);
    if (event->button() == Qt::LeftButton && pressed >= 0 && cardAt(point) == pressed) {
        if (pressedAction >= 0) {
            // The press and the release must meet the same button, so dragging off it cancels the
            // action.
            if (actionAt(pressed, point) == pressedAction)
                runAction(pressed, pressedAction);
        } else if ((event->position() - pressPoint_).manhattanLength() < QApplication::startDragDistance()) {
            // A pointer that moved too far is no tap: with a drag distance of 10, a shift by (6,
            // 3) still taps while (6, 5) does not.
            tap(pressed);
        }
    }
    event->accept();
}

void SubscriptionCardView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // The menu key has no pointer position worth using, so it acts on the current card. Where
    // there is no card, both calls below ignore the -1.
    const int index = event->reason() == QContextMenuEvent::Mouse ? cardAt(event->pos()) : currentRow();
    reveal(index);
    openActionMenu(index);
}

void SubscriptionCardView::focusInEvent(QFocusEvent *event)
{
    keyboardCurrent_ = FocusRing::isKeyboardReason(event->reason());
    PaintedListView::focusInEvent(event);
    // Tab enters at the first card and Backtab at the last stop of the last card, so walking on in
    // the same direction passes every stop. Any other way in keeps the current card, or takes the
    // first if there is none.
    if (count() > 0) {
        if (event->reason() == Qt::TabFocusReason)
            setCurrentIndex(0);
        else if (event->reason() == Qt::BacktabFocusReason)
            setCurrentIndex(count() - 1, int(model_->rowAt(count() - 1).actions.size()) - 1);
        else if (currentRow() < 0)
            setCurrentIndex(0);
        else
            updateCard(currentRow());
    }
}

void SubscriptionCardView::focusOutEvent(QFocusEvent *event)
{
    // The ring and a card opened by the keyboard depend on the focus, so the current card must be
    // drawn again. The update is only queued here, and by the time it paints the focus is gone.
    updateCard(currentRow());
    PaintedListView::focusOutEvent(event);
}
