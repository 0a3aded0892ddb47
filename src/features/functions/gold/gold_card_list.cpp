/*
 * Lays out and paints gold holdings as a list of cards, valued at one gold price. The list hands
 * the holdings and the price to its model, which builds a card's texts and colours on first
 * request and keeps them until the holding or price changes, or a font, palette or language change
 * drops them. The delegate takes the geometry from the list and the texts from the model, so it
 * computes no figures itself. Positions are measured again at each paint; a kept card holds only
 * its parts.
 */
#include "features/functions/gold/gold_card_list.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/record_equality.h"
#include "core/managers/gold_holdings.h"
#include "features/functions/gold/gold_manager_page.h"
#include "widgets/image_loader.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/zy_card.h"
#include "widgets/zy_image.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGoldCardAccent(0xFFB8860B);
// With 10 points above it, the 80 point picture leaves 10 below inside the card's fixed height of
// 100. Changing one of these means checking the others.
constexpr int kGoldFacePicture = 80;
constexpr int kGoldFaceInner = 32;
// The held list's card keeps 8 points at each side for its rounded corners;
// there the lines start 10 and end 12 points in.
constexpr int kGoldFaceSidePadding = 8;
// This comes to 2: with the held list's padding of 8 the picture starts 10 points from the card's
// edge, with no padding 2 points from it.
constexpr int kGoldFacePadLeft = 10 - kGoldFaceSidePadding;
constexpr int kGoldFacePadTop = 10;
constexpr int kGoldFacePadRight = 12 - kGoldFaceSidePadding;
constexpr int kGoldFaceGap = 12;
constexpr int kGoldFaceLineGap = 6;

QColor goldFaceGainColor(double value)
{
    // A gain of exactly 0 takes the up colour. The colour is stored in the laid-out card, so it is
    // settled at layout and not at painting.
    return value >= 0 ? DataCenter::instance().upColor() : DataCenter::instance().downColor();
}

// The picture box of a card: the first photo covering it, else the weight
// picture in its middle, on a faint gold square.
void paintGoldFacePicture(QPainter &painter, const QRect &box, const AssetBean &gold)
{
    painter.save();
    // The alpha 0x14 is 20 of 255, so the gold covers the card at about 8 percent.
    PageKit::fillRounded(painter, QRectF(box), QColor::fromRgba(0x14B8860B), 6);
    painter.restore();
    const QStringList photos = gold.photoUrls();
    ZyImageOptions options;
    options.borderRadius = CornerRadii::all(6);
    options.defaultImage = gold.goldAsset();
    QRectF shown(box);
    if (!photos.isEmpty()) {
        options.image = photos.first();
    } else {
        options.image = gold.goldAsset();
        // The weight picture is 32 points in a box of 80, so it is drawn in by (80 - 32) / 2 = 24
        // on each side. A photo keeps the whole box.
        const double inset = (kGoldFacePicture - kGoldFaceInner) / 2.0;
        shown = shown.adjusted(inset, inset, -inset, -inset);
    }
    ZyImage::paint(painter, shown, options);
}

} // namespace

// Builds three lines whatever the holding: name, price or giver, then gain or value. Parts without
// a colour of their own get one from the widget in paintLines, so only colours that carry a
// meaning are fixed here.
GoldCardFace GoldCardFace::of(const AssetBean &gold, const GoldExtra &extra, double sales, double goldPrice)
{
    GoldCardFace face;
    // Mode 2 is a gift: it has no purchase price, so it shows its giver and an estimated value in
    // place of cost and gain.
    const bool gift = extra.mode() == 2;
    const double left = GoldHoldings::remaining(gold);
    const auto plain
        = [](const QString &text, int size, int weight = QFont::Normal, const std::optional<QColor> &color = {}) {
              return Part {text, size, weight, color, false};
          };
    const auto badge = [](const QString &text, const QColor &color) {
        return Part {text, 11, QFont::Normal, color, true};
    };
    // A holding with nothing left shows its state as a badge; otherwise the grams still held stand
    // there as plain text.
    const Part state = NumExtension::isZero(left)
        ? badge(extra.statusDescription(gold), extra.statusColor(gold))
        : plain(GoldTexts::grams(left) + translate(QStringLiteral("克")), 14, QFont::DemiBold, kGoldCardAccent);
    face.lines_.append(Line {plain(gold.name, 15, QFont::DemiBold), state});
    if (!gift) {
        face.lines_.append(
            Line {plain(GoldTexts::cny(gold.totalCost), 13),
                  badge(translateArgs(QStringLiteral("%s / 克"), {GoldTexts::cny(gold.unitPrice)}), kGoldCardAccent)});
    } else {
        const QString giver = extra.giver().value_or(QString());
        // Without a right part paintLines reserves no room at the end, and the giver gets the
        // whole width of the line.
        face.lines_.append(
            Line {badge(translate(QStringLiteral("赠送人 ")) + (giver.isEmpty() ? QStringLiteral("--") : giver),
                        kGoldCardAccent),
                  std::nullopt});
    }
    // Money already received plus the rest at today's price. Of 10 g bought for 5000, 4 g sold for
    // 2400 and 6 g left at 600 give 2400 + 3600 = 6000, a gain of 1000.
    const double estimated = sales + left * goldPrice;
    // Grams still held with no price known have no value yet: neither ¥0 nor a loss of all.
    const bool unpriced = !NumExtension::isZero(left) && !(goldPrice > 0 && std::isfinite(goldPrice));
    Part value;
    if (unpriced) {
        value = plain(translate(gift ? QStringLiteral("预估价值 ") : QStringLiteral("收益 ")) + QStringLiteral("--"),
                      12, QFont::Normal, kGoldCardAccent);
    } else if (gift) {
        value = plain(translate(QStringLiteral("预估价值 ")) + GoldTexts::cny(estimated), 12, QFont::Normal,
                      kGoldCardAccent);
    } else {
        // The gain is measured against the full purchase cost, not the cost of the grams left,
        // because the sales are part of the estimate as well.
        const double gain = estimated - gold.totalCost;
        QString text = translate(QStringLiteral("收益 ")) + GoldTexts::signedCny(gain);
        // A cost of 0 has no percentage and would divide by zero. The share is taken from the
        // absolute gain, as the amount before it carries the sign: 1000 on a cost of 5000 gives
        // 20.
        if (gold.totalCost > 0)
            text += QStringLiteral(", ")
                + NumExtension::toStringAsFixedWithoutZero(std::abs(gain) * 100 / gold.totalCost, 2)
                + QStringLiteral("%");
        value = plain(text, 12, QFont::Normal, goldFaceGainColor(gain));
    }
    // The date's grey follows the appearance where the card is painted.
    std::optional<Part> date;
    if (gold.date)
        date = plain(formatDate(*gold.date, false), 12);
    face.lines_.append(Line {value, date});
    return face;
}

// Left comes before right, line by line, since the model joins these texts into the description
// that assistive tools read out. Missing right parts are skipped, so there are four to six texts.
QStringList GoldCardFace::lineTexts() const
{
    QStringList texts;
    for (const Line &line : lines_) {
        texts << line.left.text;
        if (line.right)
            texts << line.right->text;
    }
    return texts;
}

// Measures the right part of a line first and gives the left what remains, then moves down by the
// taller of the two. Fonts are derived from the place's font at each call.
void GoldCardFace::paintLines(QPainter &painter, const QRect &body, const QWidget *place) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont base = place->font();
    const QColor text = place->palette().color(QPalette::WindowText);
    const int x = body.x() + kGoldFacePadLeft + kGoldFacePicture + kGoldFaceGap;
    // QRect::right() is the last point inside, hence the + 1. For a body at x 8 and 300 wide, the
    // lines start at 102 and end at 304, which leaves 202.
    const int width = std::max(0, body.right() + 1 - kGoldFacePadRight - x);
    int y = body.y() + kGoldFacePadTop;
    for (qsizetype index = 0; index < lines_.size(); ++index) {
        const Line &line = lines_.at(index);
        int height = PaintedText::heightOf(base, line.left);
        int rightWidth = 0;
        if (line.right) {
            height = std::max(height, PaintedText::heightOf(base, *line.right));
            // Capped at the line's width, so that a very long right part cannot start to the left
            // of the line.
            rightWidth = std::min(width, PaintedText::widthOf(base, *line.right));
        }
        // The right end keeps its whole text; the left end gives way.
        const int leftWidth = std::max(0, width - (rightWidth ? rightWidth + 6 : 0));
        PaintedText::paint(painter, base, line.left, text, x, y, leftWidth, height);
        if (line.right) {
            // A copy takes the grey, because the laid-out card is const and outlives this paint,
            // while the grey depends on the appearance at hand.
            Part right = *line.right;
            // The last line's date is grey whatever the appearance.
            if (index == lines_.size() - 1 && !right.color)
                right.color = ZyContextExtensions::color54(place);
            PaintedText::paint(painter, base, right, text, x + width - rightWidth, y, rightWidth, height);
        }
        y += height + kGoldFaceLineGap;
    }
    painter.restore();
}

GoldCardModel::GoldCardModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// A flat list: a valid parent is a row, and rows have no children.
int GoldCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant GoldCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return holdingAt(index.row()).name;
    // Asking for the description lays out the card, even of a row that was not painted yet.
    case Qt::AccessibleDescriptionRole:
        return faceOf(index.row()).lineTexts().join(QLatin1Char(' '));
    default:
        return {};
    }
}

// Takes one of two ways: rows that kept their ids and order are updated in place, which spares the
// view a reset; otherwise the rows are replaced in a reset and unchanged cards are carried over.
void GoldCardModel::setHoldings(const QList<AssetBean> &golds, double goldPrice)
{
    const bool samePrice = goldPrice == price_;
    // The sizes are compared first because std::equal reads as many rows as there are golds. Only
    // ids count here, and a missing id counts as 0.
    const bool sameRows = golds.size() == rows_.size()
        && std::equal(golds.cbegin(), golds.cend(), rows_.cbegin(), [](const AssetBean &gold, const Row &row) {
                              return gold.aid.value_or(0) == row.gold.aid.value_or(0);
                          });
    if (sameRows) {
        // The same holdings in the same place: only what changed is told.
        price_ = goldPrice;
        for (int index = 0; index < rows_.size(); ++index) {
            Row &row = rows_[index];
            if (samePrice && row.face && row.gold == golds.at(index))
                continue;
            row.gold = golds.at(index);
            // Dropped before the signal goes out, so that a listener reading the row at once gets
            // the new figures.
            row.face.reset();
            emit dataChanged(this->index(index), this->index(index));
        }
        return;
    }
    QHash<qint64, int> before;
    before.reserve(rows_.size());
    for (int index = 0; index < rows_.size(); ++index)
        before.insert(rows_.at(index).gold.aid.value_or(0), index);
    QList<Row> rows;
    rows.reserve(golds.size());
    for (const AssetBean &gold : golds) {
        Row row {gold, std::nullopt};
        // A holding shown before as it is now keeps its laid-out card.
        const auto found = before.constFind(gold.aid.value_or(0));
        // A changed price alters the value on the cards still held, so no card is carried over
        // then.
        if (samePrice && found != before.cend()) {
            Row &old = rows_[*found];
            if (old.face && old.gold == gold)
                row.face = std::move(old.face);
        }
        rows.append(std::move(row));
    }
    // Rows and price change together inside the reset, as cards laid out by a view afterwards read
    // both.
    beginResetModel();
    rows_ = std::move(rows);
    price_ = goldPrice;
    endResetModel();
}

void GoldCardModel::forgetFaces()
{
    // The rows stay const and only the mutable card is emptied; faceOf fills it again on demand.
    for (const Row &row : std::as_const(rows_))
        row.face.reset();
    if (!rows_.isEmpty())
        emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

// Lays the card out on first call and returns the kept one later. The row must exist, and the
// reference holds only until the card is dropped or the rows are replaced.
const GoldCardFace &GoldCardModel::faceOf(int row) const
{
    const Row &shown = rows_.at(row);
    if (!shown.face) {
        // A caller that keeps parsed extras and sales supplies both; otherwise they are worked out
        // from the holding here.
        if (extraOf_) {
            const auto [extra, sales] = extraOf_(shown.gold);
            shown.face = GoldCardFace::of(shown.gold, extra, sales, price_);
        } else {
            const GoldExtra extra = GoldHoldings::extraOf(shown.gold);
            shown.face = GoldCardFace::of(shown.gold, extra, GoldHoldings::salesOf(extra), price_);
        }
    }
    return *shown.face;
}

int GoldCardModel::rowOf(qint64 aid) const
{
    for (int index = 0; index < rows_.size(); ++index)
        if (rows_.at(index).gold.aid.value_or(0) == aid)
            return index;
    return -1;
}

int GoldCardModel::laidOutRows() const
{
    return int(std::count_if(rows_.cbegin(), rows_.cend(), [](const Row &row) { return row.face.has_value(); }));
}

GoldCardDelegate::GoldCardDelegate(GoldCardList *list)
    : QAbstractItemDelegate(list)
    , list_(list)
{
}

// The height includes the gap after the row, so the rectangle the view passes to the delegate can
// be taller than the card.
QSize GoldCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(), list_->rowHeight() + list_->rowGapAfter(index.row()));
}

// Geometry comes from the list's rowRect rather than from the option. The order matters: ring,
// frame, picture, lines, and the action buttons last.
void GoldCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    const int row = index.row();
    const QRect shown = list_->rowRect(row);
    // The keyboard's ring lies under the card, as a swipe cell draws it.
    list_->paintRowRing(*painter, row);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    ZyCardOptions options;
    options.padding = list_->cardPadding();
    // An open row's card slides aside for its buttons, as a swipe cell's
    // content does: the figures at its end stay in view beside them.
    const int slide = list_->slideOf(row);
    // Keeps the part of the card that has slid out from being painted beyond the row.
    if (slide > 0)
        painter->setClipRect(shown, Qt::IntersectClip);
    const QRect card = shown.marginsRemoved(list_->cardMargin()).translated(-slide, 0);
    DecoratedBox::paintDecoration(*painter, QRectF(card), ZyCard::resolvedDecoration(options, list_));
    // Set once the frame is painted, so it cuts only the picture and the lines to the rounded
    // corners.
    painter->setClipPath(CornerRadii::all(ZyCard::kDefaultRadius).path(QRectF(card)), Qt::IntersectClip);
    const QRect body = card.marginsRemoved(options.padding);
    paintGoldFacePicture(
        *painter, QRect(body.x() + kGoldFacePadLeft, body.y() + kGoldFacePadTop, kGoldFacePicture, kGoldFacePicture),
        list_->holdingAt(row));
    list_->holdings().faceOf(row).paintLines(*painter, body, list_);
    // Lifts the clips first, because the buttons lie where the card has moved away.
    painter->restore();
    list_->paintActions(*painter, row);
}

GoldCardList::GoldCardList(QWidget *parent)
    : SwipeListView(parent)
    , model_(new GoldCardModel(this))
{
    setObjectName(QStringLiteral("goldCardList"));
    // An empty list takes no focus; setHoldings allows it once there are rows.
    setFocusPolicy(Qt::NoFocus);
    setRowGap(kSpacing);
    setScrollMargin(kSpacing);
    setModel(model_);
    setItemDelegate(new GoldCardDelegate(this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A picture from the web shows once it arrives; only rows in view ask.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { viewport()->update(); });
    // The dark appearance stands each card one point further in.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { relayoutRows(); });
}

GoldCardList::~GoldCardList() = default;

QMargins GoldCardList::cardMargin() const
{
    return ZyCard::resolvedMargin(std::nullopt, this);
}

int GoldCardList::rowHeight() const
{
    const QMargins margin = cardMargin();
    return kCardHeight + margin.top() + margin.bottom();
}

// Gaps lie between rows only: three rows of 108 take 3 * 108 + 2 * 8 = 340. The check for no rows
// avoids a height of -8.
int GoldCardList::rowsHeight(int width) const
{
    Q_UNUSED(width);
    const int rows = count();
    return rows > 0 ? rows * rowHeight() + (rows - 1) * kSpacing : 0;
}

int GoldCardList::leastWidth() const
{
    return kGoldFacePadLeft + kGoldFacePicture + kGoldFaceGap + 60 + kGoldFacePadRight + 2 * kGoldFaceSidePadding;
}

QSize GoldCardList::sizeHint() const
{
    return {kGoldFacePadLeft + kGoldFacePicture + kGoldFaceGap + 200 + kGoldFacePadRight + 2 * kGoldFaceSidePadding,
            rowsHeight(width())};
}

QSize GoldCardList::minimumSizeHint() const
{
    return {leastWidth(), rowsHeight(width())};
}

// Remembers the current holding by id, not by row, before the model changes, since a row number
// may mean another holding afterwards. A holding without an id is not followed.
void GoldCardList::setHoldings(const QList<AssetBean> &golds, double goldPrice)
{
    const int rowsBefore = count();
    const qint64 currentAid = currentRow() >= 0 ? holdingAt(currentRow()).aid.value_or(0) : 0;
    const int part = focusedAction();
    model_->setHoldings(golds, goldPrice);
    // The keyboard stays on its holding (and part) wherever it went.
    if (currentAid != 0 && (currentRow() < 0 || holdingAt(currentRow()).aid.value_or(0) != currentAid))
        setCurrentRow(rowOf(currentAid), part);
    setFocusPolicy(golds.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    if (count() != rowsBefore)
        updateGeometry();
}

QStringList GoldCardList::lineTextsAt(int row) const
{
    return row >= 0 && row < count() ? model_->faceOf(row).lineTexts() : QStringList();
}

QList<SwipeCellAction> GoldCardList::actionsAt(int row) const
{
    if (row < 0 || row >= count() || !actionsOf_)
        return {};
    return actionsOf_(holdingAt(row));
}

void GoldCardList::open(int row)
{
    if (row >= 0 && row < count() && onOpen_)
        onOpen_(holdingAt(row));
}

bool GoldCardList::event(QEvent *event)
{
    // The kept cards hold translated texts and colours, so they are dropped before the base class
    // handles the event.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::LanguageChange) {
        model_->forgetFaces();
        updateGeometry();
    }
    return SwipeListView::event(event);
}
