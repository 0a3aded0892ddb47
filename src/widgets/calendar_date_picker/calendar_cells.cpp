/*
 * Paints the calendar's day, item and weekday cells, and supplies the header row and the scrolling
 * grid page that go with them. The page knows rows, columns and an offset, but no dates: it finds
 * the cell under the pointer and leaves painting, taps and scroll notices to the callbacks in its
 * setup. Wheel, reveal and animation end in moveTo(), which clamps the offset and reports real
 * changes. The cell painters work from a palette and fonts made beforehand and draw their circles
 * through one shared picture cache.
 */
#include "widgets/calendar_date_picker/calendar_cells.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/focus_ring.h"
#include "widgets/styled_font.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QCursor>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int kDayTextSize = 14;
constexpr int kLunarTextSize = 7;
// The lunar line starts this far below the top of the day's text.
constexpr double kLunarTop = 18;
constexpr int kItemTextSize = 14;
constexpr int kWeekdayTextSize = 12;
constexpr int kTitleTextSize = 14;
constexpr int kClearTextSize = 12;
constexpr int kHeaderButton = 32;
constexpr double kCaretSize = 10;
constexpr int kSmoothScrollMs = 200;

QColor alphaOf(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Multiplies the alpha the colour already has, where alphaOf() replaces it: alpha 0.5 scaled by
// 0.8 gives 0.4.
QColor scaledAlpha(QColor color, double factor)
{
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

// Antialiased circles are slow to rasterise (a tenth of a millisecond each
// on a busy machine) and a frame shows some fifty of a few kinds, so each
// kind is drawn once into a picture at the painter's resolution and copied.
struct CircleKey
{
    // In quarter points, so a width of 35.5 is kept as 142.
    int diameter;
    QRgb fill;
    QRgb border;
    // In hundredths: a scale of 1.25 is kept as 125.
    int scale;

    bool operator==(const CircleKey &) const = default;
};

size_t qHash(const CircleKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.diameter, key.fill, key.border, key.scale);
}

// `border` invalid: none.
void drawCircle(QPainter &painter, const QRectF &circle, const QColor &fill, const QColor &border = QColor())
{
    constexpr int kMaxSprites = 256;
    static QHash<CircleKey, QPixmap> sprites;
    // The device transform includes the screen's pixel ratio; a painter scaled below 1 still gets
    // a picture at full size.
    const double scale = std::max(1.0, painter.deviceTransform().m11());
    // Only the width enters the key, so `circle` must be square, as the rectangles from
    // dayCircle() and itemCircle() are.
    const CircleKey key {int(std::lround(circle.width() * 4)), fill.rgba(), border.isValid() ? border.rgba() : 0,
                         int(std::lround(scale * 100))};
    auto found = sprites.constFind(key);
    if (found == sprites.constEnd()) {
        // Emptying the whole cache keeps it bounded; kinds still in use are simply drawn again
        // when next needed.
        if (sprites.size() >= kMaxSprites)
            sprites.clear();
        // A point of room round the circle for its antialiased edge.
        const QSizeF logical(circle.width() + 2, circle.height() + 2);
        QImage picture((logical * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        // Set before the sprite painter opens, so that the drawing below is in points: a circle 28
        // wide at scale 1.5 gets 30 points, or 45 pixels.
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QPainter sprite(&picture);
        sprite.setRenderHint(QPainter::Antialiasing);
        const QRectF shape(1, 1, circle.width(), circle.height());
        if (border.isValid()) {
            sprite.setPen(QPen(border, 1));
            sprite.setBrush(fill);
            // The pen straddles its path, so half a point of inset keeps a border 1 wide inside
            // the circle's bounds.
            sprite.drawEllipse(shape.adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            sprite.setPen(Qt::NoPen);
            sprite.setBrush(fill);
            sprite.drawEllipse(shape);
        }
        sprite.end();
        found = sprites.insert(key, QPixmap::fromImage(std::move(picture)));
    }
    // Steps back by the point of room, so that the circle itself lands on `circle`.
    painter.drawPixmap(circle.topLeft() - QPointF(1, 1), *found);
}

// Draws `text` centred in `box`, shrunk until it fits the box's width (a
// translated "today" is longer than the one character it stands for).
void drawFitted(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, int smallest)
{
    QFont fitted = font;
    // The font must be sized in pixels: pixelSize() is -1 for one sized in points, and nothing
    // would shrink.
    int size = font.pixelSize();
    while (size > smallest && QFontMetricsF(fitted).horizontalAdvance(text) > box.width()) {
        --size;
        fitted.setPixelSize(size);
    }
    painter.setFont(fitted);
    // Text still too wide at the smallest size is cut with an ellipsis.
    painter.drawText(box, Qt::AlignCenter, QFontMetricsF(fitted).elidedText(text, Qt::ElideRight, box.width()));
}

// The title: a flat button in the primary text colour, greyed when it has
// nothing to do.
class CalendarTitleButton : public ZyTextButton
{
public:
    CalendarTitleButton(QLabel *label, QWidget *parent)
        : ZyTextButton(label, {}, options(), parent)
    {
        setObjectName(QStringLiteral("calendar_title"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout()->setAlignment(label, Qt::AlignLeft | Qt::AlignVCenter);
        // A virtual call made while the base constructor runs cannot reach the restForeground() of
        // this class, so the colours are worked out again here.
        refreshColors();
    }

protected:
    QColor restForeground() const override { return ZyContextExtensions::color87(this); }

private:
    // Static because the base constructor takes the result before this object exists; the same
    // holds for CaretButton.
    static Options options()
    {
        ZyButtonStyle style;
        style.padding = QMargins(10, 0, 8, 0);
        style.radius = 4;
        Options result;
        result.style = style;
        result.height = kHeaderButton;
        return result;
    }
};

// A small solid caret, pointing up or down.
class CaretButton : public ZyIconButton
{
public:
    CaretButton(bool up, const QString &key, QWidget *parent)
        : ZyIconButton(up ? AppIcon::keyboardArrowUp : AppIcon::keyboardArrowDown, {}, options(key), parent)
        , up_(up)
    {
    }

protected:
    // Draws the triangle from `up_` rather than from the icon given to the base. With kCaretSize
    // 10 it reaches 5 to either side and 3 above and below the centre, so it is 10 wide and 6
    // high.
    void paintIcon(QPainter &painter, const QRectF &box, const QColor &color) const override
    {
        const QPointF centre = box.center();
        const double half = kCaretSize / 2;
        const double rise = kCaretSize * 0.3;
        QPainterPath caret;
        if (up_) {
            caret.moveTo(centre.x() - half, centre.y() + rise);
            caret.lineTo(centre.x() + half, centre.y() + rise);
            caret.lineTo(centre.x(), centre.y() - rise);
        } else {
            caret.moveTo(centre.x() - half, centre.y() - rise);
            caret.lineTo(centre.x() + half, centre.y() - rise);
            caret.lineTo(centre.x(), centre.y() + rise);
        }
        caret.closeSubpath();
        painter.save();
        // The round joins soften the triangle's corners, and the pen adds 0.6 on each side.
        painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
        painter.drawPath(caret);
        painter.restore();
    }

private:
    static Options options(const QString &key)
    {
        Options result;
        result.iconSize = kCaretSize;
        result.padding = QMargins();
        result.constraints = QSize(kHeaderButton, kHeaderButton);
        result.radius = 4;
        result.key = key;
        return result;
    }

    bool up_;
};

// The label has no parent yet: the header passes it to a button and keeps the pointer to change
// the text later.
QLabel *headerLabel(int pixelSize)
{
    auto *label = new QLabel;
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace

// Resolves the theme at `place` into plain colours. The result is a snapshot, so it has to be made
// again when the theme changes. An invalid `selection` falls back to the accent.
CalendarCellPalette CalendarCellPalette::at(const QWidget *place, const QColor &selection)
{
    const bool dark = ZyContextExtensions::isDarkAt(place);
    const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
    CalendarCellPalette palette;
    palette.accent = ZyContextExtensions::tintColor(place);
    palette.selection = selection.isValid() ? selection : palette.accent;
    palette.onAccent = ZyContextExtensions::blackOrWhiteOnTintColor(place);
    palette.primaryText = ZyContextExtensions::color87(place);
    palette.secondaryText = ZyContextExtensions::color54(place);
    palette.monthFill = alphaOf(ink, CalendarCells::kMonthFillAlpha);
    // Hover is the stronger of the two fills, so pressing a hovered item makes it fainter.
    palette.itemHover = alphaOf(ink, dark ? 15 : 9);
    palette.itemPressed = alphaOf(ink, dark ? 10 : 6);
    return palette;
}

CalendarCellFonts CalendarCellFonts::from(const QFont &base)
{
    CalendarCellFonts fonts;
    fonts.day = styledFont(base, kDayTextSize);
    fonts.lunar = styledFont(base, kLunarTextSize);
    fonts.item = styledFont(base, kItemTextSize);
    // Measured once here, because paintDay() needs the height for each cell.
    fonts.lunarHeight = QFontMetricsF(fonts.lunar).height();
    return fonts;
}

namespace CalendarCells {

// The largest centred square that fits the cell, at most kDayCircle, less a margin on both sides.
// A cell 60 wide and 30 high is limited by its height.
QRectF dayCircle(const QRectF &cell)
{
    const double side = std::min({kDayCircle, cell.width(), cell.height()}) - 2 * kDayMargin;
    return QRectF(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
}

QRectF itemCircle(const QRectF &cell)
{
    const double side = std::min({kItemCircle, cell.width(), cell.height()});
    return QRectF(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
}

// Paints from the bottom up: base circle, wash, day text, lunar line, focus ring.
// `look.lunarWidth` must be the width of the lunar text in `fonts.lunar`, as it alone decides
// whether the text is shortened.
void paintDay(QPainter &painter, const QRectF &cell, const CalendarDayLook &look, const CalendarCellPalette &palette,
              const CalendarCellFonts &fonts, const QWidget *place)
{
    const QRectF circle = dayCircle(cell);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.selected)
        drawCircle(painter, circle, palette.selection, palette.selection);
    else if (look.inVisibleMonth)
        drawCircle(painter, circle, palette.monthFill);
    // The button inside the circle: today's accent before the range tint
    // before the hover.
    std::optional<QColor> wash;
    if (look.todayHighlighted)
        wash = alphaOf(palette.accent, kTodayAlpha);
    else if (look.inRange)
        wash = alphaOf(palette.selection, kRangeAlpha);
    else if (look.hovered)
        wash = alphaOf(palette.selection, kHoverAlpha);
    // On a selected day the wash is drawn one point smaller, which leaves the rim in the plain
    // selection colour.
    if (wash)
        drawCircle(painter, look.selected ? circle.adjusted(1, 1, -1, -1) : circle, *wash);

    QColor dayColor = palette.primaryText;
    QColor lunarColor = palette.secondaryText;
    // Selected comes before today, since accent text could vanish on the selection's fill.
    if (look.selected) {
        dayColor = lunarColor = ColorExt::blackOrWhiteOnColor(palette.selection);
    } else if (look.isToday) {
        dayColor = lunarColor = palette.accent;
    }
    // Centres the two lines as one block: with a lunar height of 10 it starts 14 above the centre.
    // The lunar height counts even if there is no lunar text, so day numbers stay level across a
    // row.
    const double top = circle.center().y() - (kLunarTop + fonts.lunarHeight) / 2;
    painter.setPen(dayColor);
    const QRectF dayBox(circle.left() + 2, top, circle.width() - 4, kLunarTop);
    // Day numbers always fit; only a translated "today" may not.
    if (look.dayText.size() > 2) {
        drawFitted(painter, dayBox, look.dayText, fonts.day, 8);
    } else {
        painter.setFont(fonts.day);
        painter.drawText(dayBox, Qt::AlignCenter, look.dayText);
    }
    if (!look.lunarText.isEmpty()) {
        painter.setPen(lunarColor);
        painter.setFont(fonts.lunar);
        // The lunar line may use the width of the cell, not just that of the circle.
        const QRectF line(cell.left() + 1, top + kLunarTop, cell.width() - 2, fonts.lunarHeight);
        const QString text = look.lunarWidth > line.width()
            ? QFontMetricsF(fonts.lunar).elidedText(look.lunarText, Qt::ElideRight, line.width())
            : look.lunarText;
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    if (look.focused) {
        QPainterPath outline;
        outline.addEllipse(circle);
        FocusRing::paint(painter, outline, place);
    }
    painter.restore();
}

// Expects the same prepared palette and fonts as paintDay(), but allows one fill at most and a
// single line of text.
void paintItem(QPainter &painter, const QRectF &cell, const CalendarItemLook &look, const CalendarCellPalette &palette,
               const CalendarCellFonts &fonts, const QWidget *place)
{
    const QRectF circle = itemCircle(cell);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    std::optional<QColor> fill;
    // Pressed is tested before hovered, since both can be true at once. The current item keeps its
    // accent and only loses opacity: an opaque accent goes to 0.9 under the pointer and 0.8 when
    // pressed.
    if (look.current)
        fill = look.pressed ? scaledAlpha(palette.accent, 0.8)
                            : (look.hovered ? scaledAlpha(palette.accent, 0.9) : palette.accent);
    else if (look.pressed)
        fill = palette.itemPressed;
    else if (look.hovered)
        fill = palette.itemHover;
    if (fill)
        drawCircle(painter, circle, *fill);
    painter.setPen(look.current ? palette.onAccent : (look.outside ? palette.secondaryText : palette.primaryText));
    drawFitted(painter, circle.adjusted(2, 0, -2, 0), look.label, fonts.item, 9);
    if (look.focused) {
        QPainterPath outline;
        outline.addEllipse(circle);
        FocusRing::paint(painter, outline, place);
    }
    painter.restore();
}

void paintWeekdayRow(QPainter &painter, const QRectF &strip, const QStringList &labels, const QColor &color,
                     const QFont &base)
{
    // An empty list would make the width below a division by zero.
    if (labels.isEmpty())
        return;
    painter.save();
    painter.setPen(color);
    painter.setFont(styledFont(base, kWeekdayTextSize, QFont::Medium));
    // Equal shares of the strip, like the columns of cellRect(): seven labels over 350 points get
    // 50 each.
    const double width = strip.width() / labels.size();
    for (int index = 0; index < labels.size(); ++index)
        painter.drawText(QRectF(strip.left() + index * width, strip.top(), width, strip.height()), Qt::AlignCenter,
                         labels[index]);
    painter.restore();
}

} // namespace CalendarCells

CalendarHeader::CalendarHeader(QWidget *parent)
    : QWidget(parent)
    , titleLabel_(headerLabel(kTitleTextSize))
    , clearLabel_(headerLabel(kClearTextSize))
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title_ = new CalendarTitleButton(titleLabel_, this);
    previous_ = new CaretButton(true, QStringLiteral("calendar_previous"), this);
    next_ = new CaretButton(false, QStringLiteral("calendar_next"), this);
    ZyButtonStyle clearStyle = ZyTextButton::defaultStyle();
    clearStyle.text.reset();
    clearStyle.padding = QMargins(6, 0, 6, 0);
    ZyTextButtonOptions clearOptions;
    clearOptions.style = clearStyle;
    clearOptions.height = kHeaderButton;
    clearOptions.width = kHeaderButton;
    clear_ = new ZyTextButton(clearLabel_, {}, clearOptions, this);
    clear_->setObjectName(QStringLiteral("calendar_clear"));

    auto *row = new QHBoxLayout(this);
    // The bottom margin keeps the buttons off the line that paintEvent() draws along the lower
    // edge.
    row->setContentsMargins(0, 4, 4, 4);
    row->setSpacing(4);
    // The title takes the width left over, including that of buttons setState() hides.
    row->addWidget(title_, 1);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(clear_);
}

// Replaces the whole state, callbacks included, so a callback left empty clears the earlier one.
// The clear button needs the arrows: without `showArrows` it is hidden whatever `hideClear` says.
void CalendarHeader::setState(CalendarHeaderState state)
{
    titleLabel_->setText(state.title);
    clearLabel_->setText(state.clearText);
    title_->setOnTap(std::move(state.onTitle));
    previous_->setOnTap(std::move(state.onPrevious));
    next_->setOnTap(std::move(state.onNext));
    clear_->setOnTap(std::move(state.onClear));
    previous_->setVisible(state.showArrows);
    next_->setVisible(state.showArrows);
    clear_->setVisible(state.showArrows && !state.hideClear);
}

QString CalendarHeader::title() const
{
    return titleLabel_->text();
}

void CalendarHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), ZyContextExtensions::color12(this));
}

CalendarGridPage::CalendarGridPage(CalendarGridSetup setup, QWidget *parent)
    : QWidget(parent)
    , setup_(std::move(setup))
    , motion_(new AnimationController(std::chrono::milliseconds(kSmoothScrollMs), this))
{
    // Reads the member, because the parameter has already been moved from.
    setObjectName(setup_.key);
    // Without tracking, move events arrive only while a button is held, and hover would not follow
    // the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    connect(motion_, &AnimationController::valueChanged, this, [this](double value) {
        // Easing out covers most of the way early: at half the time the curve is at 0.875, so a
        // scroll from 0 to 40 stands at 35.
        const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(value);
        moveTo(motionFrom_ + (motionTo_ - motionFrom_) * eased);
    });
}

CalendarGridPage::~CalendarGridPage() = default;

QSize CalendarGridPage::sizeHint() const
{
    return QSize(300, pageHeight());
}

// Both rows are inclusive, and a last row before the first is raised to it. The current offset is
// kept as far as the new range allows.
void CalendarGridPage::setRows(int firstRow, int lastRow)
{
    firstRow_ = firstRow;
    lastRow_ = std::max(firstRow, lastRow);
    motion_->stop();
    moveTo(offset_);
    // moveTo() returns without repainting when the offset stays the same, yet the rows may have
    // changed.
    update();
}

// Rows may be negative: a first row of -6 at height 40 allows scrolling up to -240. This is never
// above 0 and maxOffset() never below it, so the clamps have a valid range.
double CalendarGridPage::minOffset() const
{
    return std::min(0.0, firstRow_ * setup_.rowHeight);
}

// The last row stops at the list's lower edge: rows up to 9 at height 40 in a list of 240 give
// 160. Rows that fill less than the list give 0.
double CalendarGridPage::maxOffset() const
{
    return std::max(0.0, (lastRow_ + 1) * setup_.rowHeight - setup_.listHeight);
}

void CalendarGridPage::setOffset(double offset)
{
    // A running animation would overwrite the new offset at its next step.
    motion_->stop();
    moveTo(offset);
}

void CalendarGridPage::scrollSmoothlyBy(double delta)
{
    // Quick notches add up, because a new one counts from the target still ahead: at 10 on the way
    // to 40, another 40 leads to 80, starting again from 10.
    const double from = isScrolling() ? motionTo_ : offset_;
    motionFrom_ = offset_;
    motionTo_ = std::clamp(from + delta, minOffset(), maxOffset());
    // Already there, usually at an end of the range; an older motion must not carry on.
    if (motionTo_ == offset_) {
        motion_->stop();
        return;
    }
    motion_->forward(0.0);
}

bool CalendarGridPage::isScrolling() const
{
    return motion_->isAnimating();
}

// Scrolls no further than needed, and at once. With height 40, a list of 240 and offset 0, row 7
// ends at 320, so the offset becomes 80.
void CalendarGridPage::revealRow(int row)
{
    const double top = row * setup_.rowHeight;
    if (top < offset_)
        setOffset(top);
    else if (top + setup_.rowHeight > offset_ + setup_.listHeight)
        setOffset(top + setup_.rowHeight - setup_.listHeight);
}

void CalendarGridPage::moveTo(double offset)
{
    const double clamped = std::clamp(offset, minOffset(), maxOffset());
    // An unchanged offset causes no repaint and no `scrolled` call, which also ends the loop if
    // that callback sets the same offset again.
    if (clamped == offset_)
        return;
    offset_ = clamped;
    // The cells have moved under a resting pointer that sends no move event, so the hovered cell
    // is looked up again.
    if (hovered_)
        setHovered(cellAt(mapFromGlobal(QCursor::pos())));
    update();
    // Called last, when the offset is final, so the callback may read it or change the rows.
    if (setup_.scrolled)
        setup_.scrolled(offset_);
}

QRectF CalendarGridPage::listRect() const
{
    return QRectF(0, setup_.listTop, width(), setup_.listHeight);
}

// In page coordinates: with 350 points for 7 columns, listTop 30, height 40 and offset 100, row 3
// starts at y 50 and is 50 wide. cellAt() reverses this.
QRectF CalendarGridPage::cellRect(int row, int column) const
{
    const double width = double(this->width()) / setup_.columns;
    return QRectF(column * width, setup_.listTop + row * setup_.rowHeight - offset_, width, setup_.rowHeight);
}

std::optional<std::pair<int, int>> CalendarGridPage::cellAt(const QPointF &position) const
{
    if (!listRect().contains(position) || width() <= 0)
        return std::nullopt;
    // floor() rather than a plain cast, which would round -0.5 up to row 0: at offset -20 the top
    // of the list belongs to row -1.
    const int row = int(std::floor((position.y() - setup_.listTop + offset_) / setup_.rowHeight));
    // A position on the right edge still counts as inside the list and would give one column too
    // many.
    const int column = std::clamp(int(position.x() * setup_.columns / width()), 0, setup_.columns - 1);
    if (row < firstRow_ || row > lastRow_)
        return std::nullopt;
    if (setup_.hasCell && !setup_.hasCell(row, column))
        return std::nullopt;
    return std::pair(row, column);
}

// Affects painting alone: at 0 the page draws nothing but still takes mouse and wheel events.
void CalendarGridPage::setOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

// Takes the cell without asking `hasCell`; the next mouse move or leave event replaces it.
void CalendarGridPage::showHoveredForPreview(int row, int column)
{
    hovered_ = std::pair(row, column);
    update();
}

void CalendarGridPage::setHovered(std::optional<std::pair<int, int>> cell)
{
    if (cell == hovered_)
        return;
    hovered_ = cell;
    update();
}

void CalendarGridPage::paintEvent(QPaintEvent *)
{
    if (opacity_ <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity_);
    // Runs once per paint, ahead of the strip and the cells, so what it prepares is ready for
    // both.
    if (setup_.prepareFrame)
        setup_.prepareFrame();
    if (setup_.paintStrip && setup_.listTop > 0)
        setup_.paintStrip(painter, QRectF(0, 0, width(), setup_.listTop));
    if (!setup_.paintCell)
        return;
    const QRectF list = listRect();
    // Keeps a half-scrolled row from painting over the strip above the list.
    painter.setClipRect(list);
    // Only the rows that show are painted, whatever the grids reach.
    const int first = std::max(firstRow_, int(std::floor(offset_ / setup_.rowHeight)));
    // May include a row just past the lower edge, which the clip hides: offset 100, height 40 and
    // a list of 240 give rows 2 to 9, though the view ends at 340 and row 9 starts at 360.
    const int last = std::min(lastRow_, int(std::ceil((offset_ + setup_.listHeight) / setup_.rowHeight)));
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < setup_.columns; ++column) {
            CalendarCellPointer pointer;
            pointer.hovered = hovered_ == std::pair(row, column);
            pointer.pressed = pressed_ == std::pair(row, column);
            // Called even for cells that `hasCell` rejects, so the callback itself must leave
            // those blank.
            setup_.paintCell(painter, cellRect(row, column), row, column, pointer);
        }
    }
}

void CalendarGridPage::wheelEvent(QWheelEvent *event)
{
    // Touch pads hand exact distances; a mouse wheel's notch (120) scrolls
    // one row, eased.
    if (!event->pixelDelta().isNull())
        setOffset(offset_ - event->pixelDelta().y());
    else if (event->angleDelta().y() != 0)
        scrollSmoothlyBy(-event->angleDelta().y() / 120.0 * setup_.rowHeight);
    // Accepted even at the ends of the range, so that a scrolling parent does not take over.
    event->accept();
}

void CalendarGridPage::mousePressEvent(QMouseEvent *event)
{
    // Runs for any mouse button, before the press is handled.
    if (setup_.pressed)
        setup_.pressed();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Stops the cells, so that the one pressed does not slide away before the release.
    motion_->stop();
    pressed_ = cellAt(event->position());
    update();
    event->accept();
}

void CalendarGridPage::mouseMoveEvent(QMouseEvent *event)
{
    setHovered(cellAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void CalendarGridPage::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const std::pair<int, int> pressed = *pressed_;
    // Cleared before the callback runs, which may change the page and should find no press
    // pending.
    pressed_.reset();
    update();
    // A tap needs the release on the cell that was pressed; dragging off it, or scrolling it away
    // meanwhile, cancels the tap.
    if (cellAt(event->position()) == pressed && setup_.tapCell)
        setup_.tapCell(pressed.first, pressed.second);
}

void CalendarGridPage::leaveEvent(QEvent *event)
{
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}
