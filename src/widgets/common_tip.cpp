#include "widgets/common_tip.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/bill_arrow_clipper.h"
#include "widgets/box_shadow.h"
#include "widgets/place_theme.h"
#include "widgets/popup_layer.h"

#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kRadius = 6;
constexpr double kArrowHeight = 6;
constexpr int kInnerSpacing = 10;
// Between the anchor and the arrow's tip.
constexpr int kAnchorGap = 2;
// The bubble keeps this far inside the window.
constexpr int kWindowMargin = 8;
constexpr int kRowGap = 4;
constexpr int kTextSize = 12;
constexpr int kFadeInMs = 150;
constexpr int kFadeOutMs = 100;

const BoxShadow kShadow {QColor(0, 0, 0, 10), QPointF(0, 0), 2};

QFont rowFont(const QWidget *place)
{
    QFont font = place->font();
    font.setPixelSize(kTextSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Lays out `text` right-aligned in lines of `width`, breaking between words
// or, where a word is too long, inside it.
double layValue(QTextLayout &layout, double width)
{
    QTextOption option(Qt::AlignRight);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double top = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
    return top;
}

// One row: the label at its own width, the value right-aligned in the
// width that is left, wrapping there; both centred on each other.
class TipRow : public QWidget
{
public:
    TipRow(TipRowData row, int width)
        : row_(std::move(row))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedWidth(width);
        setFixedHeight(int(std::ceil(rowHeight())));
    }

    const TipRowData &row() const { return row_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont font = rowFont(this);
        const double labelWidth = this->labelWidth();
        const double height = this->height();
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(QRectF(0, (height - metrics.height()) / 2, labelWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, row_.label);
        QTextLayout value(row_.value, font);
        const double valueHeight = layValue(value, valueWidth());
        painter.setPen(row_.color.value_or(ZyContextExtensions::color87(this)));
        value.draw(&painter, QPointF(labelWidth, (height - valueHeight) / 2));
    }

private:
    double labelWidth() const
    {
        return std::min(double(width()), std::ceil(QFontMetricsF(rowFont(this)).horizontalAdvance(row_.label)));
    }
    double valueWidth() const { return std::max(1.0, width() - labelWidth()); }

    double rowHeight() const
    {
        QTextLayout value(row_.value, rowFont(this));
        const double valueHeight = row_.value.isEmpty() ? 0 : layValue(value, valueWidth());
        return std::max(QFontMetricsF(rowFont(this)).height(), valueHeight);
    }

    TipRowData row_;
};

// The bubble: a rounded card with an arrow toward the anchor, outlined in
// the light line colour over a faint shadow; the shadow's room lies inside
// the view.
class TipBubble : public QWidget
{
public:
    TipBubble(QWidget *content, CommonTipDirection direction)
        : direction_(direction)
    {
        const QMargins room = BoxShadows::room(kShadow);
        const int arrow = int(kArrowHeight);
        auto *layout = new QVBoxLayout(this);
        layout->setSpacing(0);
        layout->setContentsMargins(room.left() + kInnerSpacing,
                                   room.top() + kInnerSpacing + (direction == CommonTipDirection::down ? arrow : 0),
                                   room.right() + kInnerSpacing,
                                   room.bottom() + kInnerSpacing + (direction == CommonTipDirection::up ? arrow : 0));
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(content);
    }

    // Where the arrow's tip lies, from the bubble's left edge.
    void setArrowX(double arrowX)
    {
        arrowX_ = arrowX;
        update();
    }

    // The card's outline, the arrow included.
    QPainterPath outline() const
    {
        const QMargins room = BoxShadows::room(kShadow);
        const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(room));
        const BillArrowClipper shape(kRadius, arrowX_ - card.left(), kArrowHeight);
        QPainterPath path = shape.getClip(card.size());
        if (direction_ == CommonTipDirection::up)
            path = QTransform(1, 0, 0, -1, 0, card.height()).map(path);
        return path.translated(card.topLeft());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = outline();
        BoxShadows::paint(painter, shape, kShadow);
        painter.fillPath(shape, standardThemeAt(this).card);
        // The outline lies just inside the shape, so it is not cut by the
        // view's edge.
        painter.save();
        painter.setClipPath(shape);
        painter.setPen(QPen(ZyContextExtensions::color12(this), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
        painter.restore();
    }

private:
    CommonTipDirection direction_;
    double arrowX_ = 0;
};

} // namespace

CommonTip::CommonTip(QWidget *child, Options options, QWidget *parent)
    : ZyGestureDetector(child, {}, HitTestBehavior::opaque, parent)
    , options_(std::move(options))
{
    setOnTap([this] { showTip(); });
}

CommonTip::~CommonTip()
{
    if (layer_)
        delete layer_.data();
}

QWidget *CommonTip::buildRow(const TipRowData &row) const
{
    return new TipRow(row, int(std::round(options_.width)));
}

QWidget *CommonTip::buildContent() const
{
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(options_.padding);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Even without rows the content keeps its width.
    auto *strut = new QWidget(content);
    strut->setFixedSize(int(std::round(options_.width)), 0);
    column->addWidget(strut, 0, Qt::AlignRight);
    for (const TipRowData &row : options_.rows) {
        column->addSpacing(kRowGap);
        column->addWidget(buildRow(row), 0, Qt::AlignRight);
    }
    return content;
}

void CommonTip::showTip()
{
    if (isTipShown())
        return;
    auto *bubble = new TipBubble(buildContent(), options_.direction);
    bubble->adjustSize();
    const CommonTipDirection direction = options_.direction;
    const QMargins room = BoxShadows::room(kShadow);
    PopupLayer::Options layerOptions;
    layerOptions.barrierColor = QColor(0, 0, 0, 3);
    layerOptions.fadeInMs = kFadeInMs;
    layerOptions.fadeOutMs = kFadeOutMs;
    layerOptions.closesOnContentPress = true;
    const QPointer<CommonTip> self(this);
    layerOptions.place = [self, bubble, direction, room](const QSize &layerSize) {
        const QSize size = bubble->sizeHint();
        if (!self)
            return QRect(QPoint(0, 0), size);
        const QRect anchor = PopupLayer::rectIn(bubble->parentWidget(), self);
        const int centre = anchor.center().x();
        int left = centre - size.width() / 2;
        left = std::clamp(
            left, kWindowMargin - room.left(),
            std::max(kWindowMargin - room.left(), layerSize.width() - kWindowMargin - size.width() + room.right()));
        const int top = direction == CommonTipDirection::down
            ? anchor.bottom() + 1 + kAnchorGap - room.top()
            : anchor.top() - kAnchorGap - size.height() + room.bottom();
        // The arrow keeps clear of the rounded corners.
        const double arrowX = std::clamp(double(centre - left), room.left() + kRadius + kArrowHeight,
                                         size.width() - room.right() - kRadius - kArrowHeight);
        bubble->setArrowX(arrowX);
        return QRect(QPoint(left, top), size);
    };
    layer_ = PopupLayer::open(this, bubble, std::move(layerOptions));
}

void CommonTip::hideTip()
{
    if (layer_)
        layer_->close();
}

bool CommonTip::isTipShown() const
{
    return layer_ && !layer_->isClosing();
}

QWidget *CommonTip::bubble() const
{
    return layer_ ? layer_->content() : nullptr;
}

CommonTip *CommonTipBuilder::simpleInfo(QWidget *child, const QList<TipRowData> &rows)
{
    CommonTipOptions options;
    options.rows = rows;
    return new CommonTip(child, std::move(options));
}
