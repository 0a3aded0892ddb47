/*
 * Draws the tappable labels of the filter views by hand and works out their sizes. Each control
 * measures its label in sizeHint and lays it out again in paintEvent with the same paddings and
 * gaps, so a changed figure has to change in both. The setters return early on an equal value,
 * otherwise repaint, and ask for a new layout only where the size hint depends on what changed.
 * Painting runs from the background up: fill, hover wash, border, label and picture, and the focus
 * ring last so that nothing covers it.
 */
#include "widgets/bill_list_filter/filter_controls.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/focus_ring.h"
#include "widgets/styled_font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kFilterIconGap = 4;
constexpr double kFilterAnchorPadding = 10;
constexpr double kFilterAnchorArrow = 16;
constexpr double kFilterTileHeight = 36;
constexpr double kFilterQuickHeight = 28;

QPainterPath filterRoundedBox(const QRectF &box, double radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

// The hover and press wash of the filter controls over `outline`.
void paintFilterWash(QPainter &painter, const QPainterPath &outline, const ZyTapSurface *control)
{
    // At rest nothing is painted, so the surface behind the control shows through.
    if (!control->isHovered() && !control->isPressed())
        return;
    QColor wash = ZyContextExtensions::color12(control);
    // A press deepens the hover colour by raising its alpha. The cap keeps the result in the range
    // setAlphaF accepts: 0.7 * 1.6 would be 1.12 and becomes 1.0.
    if (control->isPressed())
        wash.setAlphaF(std::min(1.0, wash.alphaF() * 1.6));
    painter.fillPath(outline, wash);
}

} // namespace

FilterLabelSurface::FilterLabelSurface(QString label, std::function<void()> onTap, QSizePolicy::Policy horizontal,
                                       QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , label_(std::move(label))
{
    setOnTap(std::move(onTap));
    // Reads label_ and not the parameter, which has been moved from by now.
    setAccessibleName(label_);
    setSizePolicy(horizontal, QSizePolicy::Fixed);
}

void FilterLabelSurface::setLabel(const QString &label)
{
    if (label == label_)
        return;
    label_ = label;
    setAccessibleName(label_);
    // The size hint follows the label, so the layout has to ask for it again; a repaint alone
    // would draw the new text in the old width.
    updateGeometry();
    update();
}

FilterIconLabelButton::FilterIconLabelButton(QString label, Look look, std::function<void()> onTap, QWidget *parent)
    : FilterLabelSurface(std::move(label), std::move(onTap), QSizePolicy::Fixed, parent)
    , look_(look)
{
}

// Shared by sizeHint and paintEvent, so the text is measured in the font it is painted in.
QFont FilterIconLabelButton::labelFont() const
{
    return styledFont(font(), look_.fontSize, QFont::Weight(look_.weight));
}

QSize FilterIconLabelButton::sizeHint() const
{
    // The 8 is the side padding, 4 on each side once paintEvent centres the content. A 30 wide
    // label with a 14 icon gives 30 + 18 + 8 = 56, and painting then starts at (56 - 30 - 18) / 2
    // = 4.
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(label());
    const double icon = look_.icon ? look_.iconSize + kFilterIconGap : 0;
    return QSize(int(std::ceil(text + icon + 8)), 28);
}

void FilterIconLabelButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = filterRoundedBox(QRectF(rect()).adjusted(1, 2, -1, -2), 4);
    paintFilterWash(painter, outline, this);
    const QColor ink = look_.color.value_or(ZyContextExtensions::color54(this));
    const QFont font = labelFont();
    const double text = QFontMetricsF(font).horizontalAdvance(label());
    const double icon = look_.icon ? look_.iconSize + kFilterIconGap : 0;
    // Icon, gap and label are centred as one block, whichever of the two comes first.
    double x = (width() - text - icon) / 2.0;
    // Dereferences look_.icon, so both callers check it first.
    const auto drawIcon = [&](double left) {
        AppIcons::paint(painter, QRectF(left, (height() - look_.iconSize) / 2.0, look_.iconSize, look_.iconSize),
                        *look_.icon, ink, look_.iconSize);
    };
    if (look_.icon && !look_.iconAfterLabel) {
        drawIcon(x);
        x += icon;
    }
    painter.setFont(font);
    painter.setPen(ink);
    // The spare unit of width keeps a fractional text width from cutting off the last glyph.
    painter.drawText(QRectF(x, 0, text + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, label());
    if (look_.icon && look_.iconAfterLabel)
        drawIcon(x + text + kFilterIconGap);
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

FilterAnchorButton::FilterAnchorButton(QString label, std::function<void()> onTap, QWidget *parent)
    : FilterLabelSurface(std::move(label), std::move(onTap), QSizePolicy::Fixed, parent)
{
}

// Changes the look only and opens no popup, so whoever shows or closes the popup has to call it.
// Both arrows share one box and the size stays the same, hence no updateGeometry.
void FilterAnchorButton::setOpened(bool opened)
{
    if (opened == opened_)
        return;
    opened_ = opened;
    update();
}

QSize FilterAnchorButton::sizeHint() const
{
    // The 2 separates label and arrow. A 40 wide label gives 20 + 40 + 2 + 16 = 78; paintEvent
    // then puts the text at 10 to 50 and the arrow at 52 to 68.
    const double text = QFontMetricsF(styledFont(font(), 13)).horizontalAdvance(label());
    return QSize(int(std::ceil(kFilterAnchorPadding * 2 + text + 2 + kFilterAnchorArrow)), kHeight);
}

void FilterAnchorButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 wide border on the outermost pixels, so it stays sharp
    // and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = filterRoundedBox(box, 6);
    paintFilterWash(painter, outline, this);
    const QColor tint = ZyContextExtensions::tintColor(this);
    const QColor border = opened_ ? tint : ZyContextExtensions::color12(this);
    const QColor ink = opened_ ? tint : ZyContextExtensions::color87(this);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.setFont(styledFont(font(), 13));
    painter.setPen(ink);
    const QRectF textBox(kFilterAnchorPadding, 0, width() - kFilterAnchorPadding * 2 - kFilterAnchorArrow - 2,
                         height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, label());
    const QRectF arrow(width() - kFilterAnchorPadding - kFilterAnchorArrow, (height() - kFilterAnchorArrow) / 2.0,
                       kFilterAnchorArrow, kFilterAnchorArrow);
    AppIcons::paint(painter, arrow, opened_ ? AppIcon::keyboardArrowUp : AppIcon::keyboardArrowDown,
                    opened_ ? tint : ZyContextExtensions::color54(this), kFilterAnchorArrow);
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

// Tiles of kind option stretch to the width their layout offers, while the other kinds keep the
// width of their hint.
FilterOptionTile::FilterOptionTile(QString label, Kind kind, std::function<void()> onTap, QWidget *parent)
    : FilterLabelSurface(std::move(label), std::move(onTap),
                         kind == Kind::option ? QSizePolicy::Expanding : QSizePolicy::Fixed, parent)
    , kind_(kind)
{
}

void FilterOptionTile::setHighlighted(bool highlighted)
{
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    update();
}

// An empty `painter` takes the picture away whatever `size` says, because measuring and painting
// both test the function and not the size.
void FilterOptionTile::setLeading(QSizeF size, LeadingPainter painter)
{
    leadingSize_ = size;
    leading_ = std::move(painter);
    updateGeometry();
    update();
}

QSize FilterOptionTile::sizeHint() const
{
    // Measured at normal weight whatever the highlight, so highlighting never moves the layout and
    // setHighlighted needs only a repaint.
    const double text = QFontMetricsF(styledFont(font(), 13)).horizontalAdvance(label());
    const double leading = leading_ ? leadingSize_.width() + 6 : 0;
    // Gives 36 for option, 28 for quickRange and 28 + 6 = 34 for book.
    const double height
        = kind_ == Kind::option ? kFilterTileHeight : kFilterQuickHeight + (kind_ == Kind::book ? 6 : 0);
    return QSize(int(std::ceil(text + leading + 20)), int(height));
}

void FilterOptionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = filterRoundedBox(box, 6);
    const QColor tint = ZyContextExtensions::tintColor(this);
    // The highlight lies under the wash, so hovering a highlighted tile still shows.
    if (highlighted_)
        painter.fillPath(outline, ColorExt::withSafeOpacity(tint, kind_ == Kind::book ? 0.2 : 0.16));
    paintFilterWash(painter, outline, this);
    // A highlighted book tile is the one case without a border; its stronger fill marks it
    // instead.
    if (kind_ != Kind::book || !highlighted_) {
        painter.setPen(QPen(highlighted_ ? tint : ZyContextExtensions::color12(this), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    painter.setFont(styledFont(font(), 13, highlighted_ ? QFont::Medium : QFont::Normal));
    // Of the highlighted kinds only option tints its text; quickRange and book keep the normal
    // text colour.
    painter.setPen(highlighted_ && kind_ == Kind::option ? tint : ZyContextExtensions::color87(this));
    if (leading_) {
        // Takes the font just set, so the block is centred for the weight in use. In an 82 wide
        // tile with a 16 wide picture and a 40 wide label, the picture starts at (82 - 16 - 6 -
        // 40) / 2 = 10 and the label at 32.
        const double text = QFontMetricsF(painter.font()).horizontalAdvance(label());
        const double left = (width() - leadingSize_.width() - 6 - text) / 2.0;
        leading_(painter, QRectF(QPointF(left, (height() - leadingSize_.height()) / 2.0), leadingSize_));
        painter.drawText(QRectF(left + leadingSize_.width() + 6, 0, text + 1, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, label());
    } else {
        painter.drawText(rect(), Qt::AlignCenter, label());
    }
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}
