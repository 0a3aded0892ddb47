/*
 * Shows label and value rows in a small bubble when the wrapped child is tapped. A tap leads to
 * showTip, which builds a fresh content widget from the current options and hands it to
 * TipBubble::open; the bubble is then followed only through a guarded pointer. Each row fixes its
 * size once, when it is made, and paints later with the same font and wrapping helpers, so the
 * measured and the drawn text agree.
 */
#include "widgets/common_tip.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "widgets/dialogs/zy_popup_layer.h"

#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kCommonTipRowGap = 4;
constexpr int kTextSize = 12;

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
        // Rounded up so that a fractional text height, say 14.4, gets 15 whole pixels and is not
        // cut off.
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
        // The lines were placed from x 0, so the whole layout is shifted past the label; a 15-high
        // value in a 30-high row starts at 7.5.
        value.draw(&painter, QPointF(labelWidth, (height - valueHeight) / 2));
    }

private:
    double labelWidth() const
    {
        return std::min(double(width()), std::ceil(QFontMetricsF(rowFont(this)).horizontalAdvance(row_.label)));
    }
    // Never below 1, so the lines keep a positive width: in a 120-wide row a label of 45 leaves
    // 75, while a label of 130 is capped at 120 and leaves 1.
    double valueWidth() const { return std::max(1.0, width() - labelWidth()); }

    double rowHeight() const
    {
        QTextLayout value(row_.value, rowFont(this));
        // A layout makes one line even for empty text, so an empty value is counted as 0 here and
        // the label's height decides.
        const double valueHeight = row_.value.isEmpty() ? 0 : layValue(value, valueWidth());
        return std::max(QFontMetricsF(rowFont(this)).height(), valueHeight);
    }

    TipRowData row_;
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
    // Deleting the layer takes the bubble down at once, without the closing that hideTip starts.
    if (bubble_)
        delete bubble_->layer();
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
    // Holds the content at its layout's size hint, so it follows the strut and the rows.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Even without rows the content keeps its width.
    auto *strut = new QWidget(content);
    strut->setFixedSize(int(std::round(options_.width)), 0);
    column->addWidget(strut, 0, Qt::AlignRight);
    for (const TipRowData &row : options_.rows) {
        // The gap comes before every row, the first included: three rows add 12 pixels.
        column->addSpacing(kCommonTipRowGap);
        column->addWidget(buildRow(row), 0, Qt::AlignRight);
    }
    return content;
}

void CommonTip::showTip()
{
    if (isTipShown())
        return;
    TipBubbleOptions bubbleOptions;
    bubbleOptions.direction = options_.direction;
    // Alpha 3 of 255 darkens the page by about one percent.
    bubbleOptions.barrier = QColor(0, 0, 0, 3);
    bubble_ = TipBubble::open(this, buildContent(), bubbleOptions);
}

void CommonTip::hideTip()
{
    if (bubble_)
        bubble_->close();
}

bool CommonTip::isTipShown() const
{
    // A bubble that is closing counts as not shown, so a tap during its fade opens a new one.
    return bubble_ && !bubble_->isClosing();
}

CommonTip *CommonTipBuilder::simpleInfo(QWidget *child, const QList<TipRowData> &rows)
{
    CommonTipOptions options;
    options.rows = rows;
    return new CommonTip(child, std::move(options));
}
