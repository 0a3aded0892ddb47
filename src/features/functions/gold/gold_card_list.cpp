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
#include "widgets/focus_ring.h"
#include "widgets/image_loader.h"
#include "widgets/painted_list.h"
#include "widgets/zy_card.h"
#include "widgets/zy_image.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor kGoldCardAccent(0xFFB8860B);
constexpr int kGoldFacePicture = 80;
constexpr int kGoldFaceInner = 32;
// The held list's card keeps 8 points at each side for its rounded corners;
// there the lines start 10 and end 12 points in.
constexpr int kGoldFaceSidePadding = 8;
constexpr int kGoldFacePadLeft = 10 - kGoldFaceSidePadding;
constexpr int kGoldFacePadTop = 10;
constexpr int kGoldFacePadRight = 12 - kGoldFaceSidePadding;
constexpr int kGoldFaceGap = 12;
constexpr int kGoldFaceLineGap = 6;

QColor goldFaceGainColor(double value)
{
    return value >= 0 ? DataCenter::instance().upColor() : DataCenter::instance().downColor();
}

// The picture box of a card: the first photo covering it, else the weight
// picture in its middle, on a faint gold square.
void paintGoldFacePicture(QPainter &painter, const QRect &box, const AssetBean &gold)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0x14B8860B));
    painter.drawRoundedRect(QRectF(box), 6, 6);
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
        const double inset = (kGoldFacePicture - kGoldFaceInner) / 2.0;
        shown = shown.adjusted(inset, inset, -inset, -inset);
    }
    ZyImage::paint(painter, shown, options);
}

// What assistive tools see of one row: a list item named after the
// holding, its lines as description, the row's actions as its actions.
class GoldCardRowAccessible : public PaintedRowAccessible<GoldCardList>
{
public:
    using PaintedRowAccessible::PaintedRowAccessible;

    QStringList actionNames() const override
    {
        QStringList names {pressAction()};
        if (isValid())
            for (const SwipeCellAction &action : list_->actionsAt(row_))
                names << action.label;
        return names;
    }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == pressAction()) {
            list_->open(row_);
            return;
        }
        const QList<SwipeCellAction> actions = list_->actionsAt(row_);
        for (int index = 0; index < actions.size(); ++index)
            if (actions.at(index).label == name)
                list_->runAction(row_, index);
    }

protected:
    QString description() const override { return list_->lineTextsAt(row_).join(QLatin1Char(' ')); }
};

using GoldCardListAccessible = PaintedListAccessible<GoldCardList, GoldCardRowAccessible>;

QAccessibleInterface *goldCardListAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("GoldCardList") && object && object->isWidgetType())
        return new GoldCardListAccessible(static_cast<GoldCardList *>(object));
    return nullptr;
}

} // namespace

GoldCardFace GoldCardFace::of(const AssetBean &gold, const GoldExtra &extra, double sales, double goldPrice)
{
    GoldCardFace face;
    const bool gift = extra.mode() == 2;
    const double left = GoldHoldings::remaining(gold);
    const auto plain
        = [](const QString &text, int size, int weight = QFont::Normal, const std::optional<QColor> &color = {}) {
              return Part {text, size, weight, color, false};
          };
    const auto badge = [](const QString &text, const QColor &color) {
        return Part {text, 11, QFont::Normal, color, true};
    };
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
        face.lines_.append(
            Line {badge(translate(QStringLiteral("赠送人 ")) + (giver.isEmpty() ? QStringLiteral("--") : giver),
                        kGoldCardAccent),
                  std::nullopt});
    }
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
        const double gain = estimated - gold.totalCost;
        QString text = translate(QStringLiteral("收益 ")) + GoldTexts::signedCny(gain);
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

void GoldCardFace::paintLines(QPainter &painter, const QRect &body, const QWidget *place) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont base = place->font();
    const QColor text = place->palette().color(QPalette::WindowText);
    const int x = body.x() + kGoldFacePadLeft + kGoldFacePicture + kGoldFaceGap;
    const int width = std::max(0, body.right() + 1 - kGoldFacePadRight - x);
    int y = body.y() + kGoldFacePadTop;
    for (qsizetype index = 0; index < lines_.size(); ++index) {
        const Line &line = lines_.at(index);
        int height = PaintedText::heightOf(base, line.left);
        int rightWidth = 0;
        if (line.right) {
            height = std::max(height, PaintedText::heightOf(base, *line.right));
            rightWidth = std::min(width, PaintedText::widthOf(base, *line.right));
        }
        // The right end keeps its whole text; the left end gives way.
        const int leftWidth = std::max(0, width - (rightWidth ? rightWidth + 6 : 0));
        PaintedText::paint(painter, base, line.left, text, x, y, leftWidth, height);
        if (line.right) {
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

GoldCardList::GoldCardList(QWidget *parent)
    : QWidget(parent)
{
    installPaintedListAccessibleFactory<goldCardListAccessibleFactory>();
    setObjectName(QStringLiteral("goldCardList"));
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A picture from the web shows once it arrives; only rows in view ask.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    // The dark appearance stands each card one point further in.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
        updateGeometry();
        update();
    });
    auto *anchor = new QWidget(this);
    anchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    anchor->setFocusPolicy(Qt::NoFocus);
    anchor->setFocusProxy(this);
    anchor->hide();
    menuAnchor_ = anchor;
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

QSize GoldCardList::sizeHint() const
{
    const int rows = count();
    const int height = rows > 0 ? rows * rowHeight() + (rows - 1) * kSpacing : 0;
    return {kGoldFacePadLeft + kGoldFacePicture + kGoldFaceGap + 200 + kGoldFacePadRight + 2 * kGoldFaceSidePadding,
            height};
}

QSize GoldCardList::minimumSizeHint() const
{
    return {kGoldFacePadLeft + kGoldFacePicture + kGoldFaceGap + 60 + kGoldFacePadRight + 2 * kGoldFaceSidePadding,
            sizeHint().height()};
}

void GoldCardList::setHoldings(const QList<AssetBean> &golds, double goldPrice)
{
    const bool samePrice = goldPrice == price_;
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
        if (samePrice && found != before.cend()) {
            Row &old = rows_[*found];
            if (old.face && old.gold == gold)
                row.face = std::move(old.face);
        }
        rows.append(std::move(row));
    }
    const bool resized = rows.size() != rows_.size();
    rows_ = std::move(rows);
    price_ = goldPrice;
    current_ = rowOf(currentAid_);
    if (current_ < 0)
        focusPart_ = -1;
    hoverRow_ = underMouse() ? rowAt(mapFromGlobal(QCursor::pos())) : -1;
    hoverButton_ = -1;
    swipedRow_ = -1;
    pressRow_ = -1;
    pressButton_ = -1;
    pressed_ = false;
    setFocusPolicy(rows_.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    if (resized)
        updateGeometry();
    update();
}

int GoldCardList::rowOf(qint64 aid) const
{
    for (int index = 0; index < rows_.size(); ++index)
        if (rows_.at(index).gold.aid.value_or(0) == aid)
            return index;
    return -1;
}

QRect GoldCardList::rowRect(int row) const
{
    return QRect(0, row * (rowHeight() + kSpacing), width(), rowHeight());
}

int GoldCardList::rowAt(const QPoint &point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= width())
        return -1;
    const int step = rowHeight() + kSpacing;
    const int row = point.y() / step;
    if (row >= count() || point.y() - row * step >= rowHeight())
        return -1;
    return row;
}

int GoldCardList::laidOutRows() const
{
    return int(std::count_if(rows_.cbegin(), rows_.cend(), [](const Row &row) { return row.face.has_value(); }));
}

const GoldCardFace &GoldCardList::faceOf(int row) const
{
    const Row &shown = rows_.at(row);
    if (!shown.face) {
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

QStringList GoldCardList::lineTextsAt(int row) const
{
    return row >= 0 && row < count() ? faceOf(row).lineTexts() : QStringList();
}

QList<SwipeCellAction> GoldCardList::actionsAt(int row) const
{
    if (row < 0 || row >= count() || !actionsOf_)
        return {};
    return actionsOf_(rows_.at(row).gold);
}

QList<QRectF> GoldCardList::buttonRects(int row, int count) const
{
    // As a swipe cell places its buttons: from the row's end leftwards,
    // centred on the row's height.
    const QRect shown = rowRect(row);
    QList<QRectF> rects(count);
    int x = shown.width() - SwipeActionCell::kButtonGap;
    const int y = shown.top() + (shown.height() - SwipeActionCell::kButtonSize) / 2;
    for (int index = count - 1; index >= 0; --index) {
        x -= SwipeActionCell::kButtonSize;
        rects[index] = QRectF(shown.left() + x, y, SwipeActionCell::kButtonSize, SwipeActionCell::kButtonSize);
        x -= SwipeActionCell::kButtonGap;
    }
    return rects;
}

int GoldCardList::buttonAt(int row, const QPointF &point) const
{
    if (row < 0 || !actionsShown(row))
        return -1;
    const QList<QRectF> rects = buttonRects(row, int(actionsAt(row).size()));
    for (int index = 0; index < rects.size(); ++index)
        if (rects.at(index).contains(point))
            return index;
    return -1;
}

bool GoldCardList::actionsShown(int row) const
{
    if (row < 0 || row >= count() || !actionsOf_)
        return false;
    // Only a drag, a right click or the menu key opens a row (or the
    // keyboard on one of its actions): a plain click or the pointer passing
    // over it leaves the amount in view and the row's actions out of reach.
    return row == swipedRow_ || (hasFocus() && row == current_ && (keyboardCurrent_ || focusPart_ >= 0));
}

void GoldCardList::paintEvent(QPaintEvent *event)
{
    if (rows_.isEmpty())
        return;
    QPainter painter(this);
    const int step = rowHeight() + kSpacing;
    const QRect dirty = event->rect();
    const int first = std::max(0, dirty.top() / step);
    const int last = std::min(count() - 1, dirty.bottom() / step);
    for (int row = first; row <= last; ++row)
        if (rowRect(row).intersects(dirty))
            paintRow(painter, row);
}

void GoldCardList::paintRow(QPainter &painter, int row) const
{
    const QRect shown = rowRect(row);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The keyboard's ring lies under the card, as a swipe cell draws it.
    if (hasFocus() && row == current_ && focusPart_ < 0) {
        QPen ring(ZyContextExtensions::tintColor(this));
        ring.setWidthF(1.5);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(shown).adjusted(1, 1, -1, -1), 8, 8);
    }
    ZyCardOptions options;
    options.padding = cardPadding_;
    // An open row's card slides aside for its buttons, as a swipe cell's
    // content does: the figures at its end stay in view beside them.
    const bool open = actionsShown(row);
    int slide = 0;
    if (open) {
        QList<int> widths;
        for (qsizetype index = 0; index < actionsAt(row).size(); ++index)
            widths.append(SwipeActionCell::kButtonSize);
        slide = SwipeActionCell::slideFor(widths);
        painter.setClipRect(shown, Qt::IntersectClip);
    }
    const QRect card = shown.marginsRemoved(cardMargin()).translated(-slide, 0);
    DecoratedBox::paintDecoration(painter, QRectF(card), ZyCard::resolvedDecoration(options, this));
    painter.setClipPath(CornerRadii::all(ZyCard::kDefaultRadius).path(QRectF(card)), Qt::IntersectClip);
    const QRect body = card.marginsRemoved(options.padding);
    paintGoldFacePicture(
        painter, QRect(body.x() + kGoldFacePadLeft, body.y() + kGoldFacePadTop, kGoldFacePicture, kGoldFacePicture),
        rows_.at(row).gold);
    faceOf(row).paintLines(painter, body, this);
    painter.restore();
    if (!open)
        return;
    const QList<SwipeCellAction> actions = actionsAt(row);
    const QList<QRectF> rects = buttonRects(row, int(actions.size()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int index = 0; index < actions.size(); ++index) {
        const bool hovered = row == hoverRow_ && index == hoverButton_;
        const bool down = row == pressRow_ && index == pressButton_ && hovered;
        SwipeActionCell::paintActionButton(painter, rects.at(index), actions.at(index), hovered, down);
        if (hasFocus() && row == current_ && index == focusPart_) {
            QPen ring(ZyContextExtensions::color87(this));
            ring.setWidthF(1.5);
            painter.setPen(ring);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(rects.at(index).adjusted(1, 1, -1, -1));
        }
    }
    painter.restore();
}

void GoldCardList::updateRow(int row)
{
    if (row >= 0 && row < count())
        update(rowRect(row));
}

void GoldCardList::setHover(int row, int button)
{
    if (row == hoverRow_ && button == hoverButton_)
        return;
    const int before = hoverRow_;
    if (row != hoverRow_) {
        // Leaving a row closes what a swipe opened there.
        if (swipedRow_ == before)
            swipedRow_ = -1;
    }
    hoverRow_ = row;
    hoverButton_ = button;
    updateRow(before);
    updateRow(row);
    setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GoldCardList::setCurrentRow(int row, int part)
{
    if (row < -1 || row >= count())
        return;
    const int before = current_;
    current_ = row;
    focusPart_ = row >= 0 ? part : -1;
    currentAid_ = row >= 0 ? rows_.at(row).gold.aid.value_or(0) : 0;
    updateRow(before);
    updateRow(row);
    if (row >= 0) {
        ensureRowVisible(row);
        announceFocus();
    }
}

void GoldCardList::ensureRowVisible(int row)
{
    scrollPaintedRowIntoView(this, rowRect(row), kSpacing);
}

void GoldCardList::announceFocus()
{
    announcePaintedRowFocus(this, current_);
}

void GoldCardList::runAction(int row, int index)
{
    const QList<SwipeCellAction> actions = actionsAt(row);
    if (index < 0 || index >= actions.size())
        return;
    // The row closes first; the action may set the list again.
    if (swipedRow_ == row)
        swipedRow_ = -1;
    if (hoverRow_ == row)
        hoverRow_ = -1;
    updateRow(row);
    if (const std::function<void()> press = actions.at(index).onPress)
        press();
}

void GoldCardList::open(int row)
{
    if (row >= 0 && row < count() && onOpen_)
        onOpen_(rows_.at(row).gold);
}

void GoldCardList::openContextMenu(int row)
{
    const QList<SwipeCellAction> actions = actionsAt(row);
    if (actions.isEmpty() || !menuAnchor_)
        return;
    // The row's actions slide out beside the menu, as a drag opens them.
    const int before = swipedRow_;
    swipedRow_ = row;
    updateRow(before);
    updateRow(row);
    // The menu opens at the row, as it would at a row of its own.
    menuAnchor_->setGeometry(rowRect(row));
    QPointer<GoldCardList> self(this);
    QList<SwipeCellAction> closing = actions;
    const qint64 aid = rows_.at(row).gold.aid.value_or(0);
    for (int index = 0; index < closing.size(); ++index) {
        closing[index].onPress = [self, aid, index] {
            if (!self)
                return;
            const int at = self->rowOf(aid);
            if (at >= 0)
                self->runAction(at, index);
        };
    }
    SwipeActionCell::openActionMenu(menuAnchor_, std::move(closing));
}

void GoldCardList::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || row < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    keyboardCurrent_ = false;
    pressRow_ = row;
    pressButton_ = buttonAt(row, event->position());
    pressed_ = pressButton_ < 0;
    if (pressed_ && swipedRow_ >= 0) {
        // A press beside the open actions closes them and taps nothing.
        const int open = swipedRow_;
        swipedRow_ = -1;
        pressed_ = false;
        updateRow(open);
    }
    pressPoint_ = event->position();
    setCurrentRow(row, -1);
    updateRow(row);
    event->accept();
}

void GoldCardList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (pressed_ && pressRow_ >= 0 && !actionsAt(pressRow_).isEmpty()
        && pressPoint_.x() - event->position().x() >= SwipeActionCell::kSwipeDistance) {
        // A swipe reveals the actions; releasing it is no tap.
        pressed_ = false;
        swipedRow_ = pressRow_;
        updateRow(pressRow_);
    }
    const int row = rowAt(at);
    setHover(row, buttonAt(row, event->position()));
    QWidget::mouseMoveEvent(event);
}

void GoldCardList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = pressRow_;
    const int button = pressButton_;
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && rowAt(event->position().toPoint()) == row
        && (event->position() - pressPoint_).manhattanLength() < QApplication::startDragDistance();
    pressRow_ = -1;
    pressButton_ = -1;
    pressed_ = false;
    updateRow(row);
    if (event->button() != Qt::LeftButton || row < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (button >= 0) {
        if (rowAt(event->position().toPoint()) == row && buttonAt(row, event->position()) == button)
            runAction(row, button);
        return;
    }
    if (tapped)
        open(row);
}

void GoldCardList::leaveEvent(QEvent *event)
{
    setHover(-1, -1);
    QWidget::leaveEvent(event);
}

void GoldCardList::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    openContextMenu(event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos()) : current_);
}

void GoldCardList::keyPressEvent(QKeyEvent *event)
{
    keyboardCurrent_ = true;
    if (current_ < 0 || current_ >= count()) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (deleteAction_ >= 0) {
            runAction(current_, deleteAction_);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open(current_);
        return;
    case Qt::Key_Space:
        // A focused button is pressed; the card opens.
        if (focusPart_ >= 0)
            runAction(current_, focusPart_);
        else
            open(current_);
        return;
    case Qt::Key_Menu:
        openContextMenu(current_);
        return;
    case Qt::Key_Up:
        if (current_ > 0)
            setCurrentRow(current_ - 1);
        return;
    case Qt::Key_Down:
        if (current_ + 1 < count())
            setCurrentRow(current_ + 1);
        return;
    case Qt::Key_Home:
        setCurrentRow(0);
        return;
    case Qt::Key_End:
        setCurrentRow(count() - 1);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void GoldCardList::focusInEvent(QFocusEvent *event)
{
    keyboardCurrent_ = FocusRing::isKeyboardReason(event->reason());
    if (!rows_.isEmpty()) {
        if (event->reason() == Qt::TabFocusReason)
            setCurrentRow(0, -1);
        else if (event->reason() == Qt::BacktabFocusReason)
            setCurrentRow(count() - 1, int(actionsAt(count() - 1).size()) - 1);
        else if (current_ < 0)
            setCurrentRow(0, -1);
        else
            announceFocus();
    }
    updateRow(current_);
    QWidget::focusInEvent(event);
}

void GoldCardList::focusOutEvent(QFocusEvent *event)
{
    updateRow(current_);
    QWidget::focusOutEvent(event);
}

bool GoldCardList::focusNextPrevChild(bool next)
{
    // Tab visits a row's card and then its buttons, as the cells did.
    if (hasFocus() && current_ >= 0 && current_ < count()) {
        if (next) {
            if (focusPart_ + 1 < actionsAt(current_).size()) {
                setCurrentRow(current_, focusPart_ + 1);
                return true;
            }
            if (current_ + 1 < count()) {
                setCurrentRow(current_ + 1, -1);
                return true;
            }
        } else {
            if (focusPart_ >= 0) {
                setCurrentRow(current_, focusPart_ - 1);
                return true;
            }
            if (current_ > 0) {
                setCurrentRow(current_ - 1, int(actionsAt(current_ - 1).size()) - 1);
                return true;
            }
        }
    }
    return QWidget::focusNextPrevChild(next);
}

bool GoldCardList::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::LanguageChange) {
        for (const Row &row : std::as_const(rows_))
            row.face.reset();
        updateGeometry();
    }
    return QWidget::event(event);
}
