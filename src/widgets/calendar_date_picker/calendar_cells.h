#pragma once

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AnimationController;
class QLabel;
class ZyIconButton;
class ZyTextButton;

// The drawing parts of the calendar view: its header strip, the painted
// scrolling grid of one view and the looks of its cells. They keep no
// calendar state; the view hands them every value they show.

// Colours of the cells at a place, read once a frame.
struct CalendarCellPalette
{
    QColor selection;
    QColor accent;
    QColor onAccent;
    QColor primaryText;
    QColor secondaryText;
    // The faint fill of the days of the month in view.
    QColor monthFill;
    // Under the pointer and held, on month and year cells.
    QColor itemHover;
    QColor itemPressed;

    // `selection` invalid: the accent.
    static CalendarCellPalette at(const QWidget *place, const QColor &selection);
};

// The fonts of the cells, made once a frame: a frame paints some fifty.
struct CalendarCellFonts
{
    QFont day;
    QFont lunar;
    QFont item;
    double lunarHeight = 0;

    static CalendarCellFonts from(const QFont &base);
};

// One day of the month grid.
struct CalendarDayLook
{
    QString dayText;
    QString lunarText;
    // The lunar text's width in the lunar font; it is elided only when
    // wider than the cell.
    double lunarWidth = 0;
    bool selected = false;
    bool inRange = false;
    bool todayHighlighted = false;
    bool inVisibleMonth = false;
    // Today by the clock, whatever the highlight says.
    bool isToday = false;
    bool hovered = false;
    bool focused = false;
};

// One month of the year grid or one year of the decade grid.
struct CalendarItemLook
{
    QString label;
    // Dimmed: outside the year or decade in view.
    bool outside = false;
    // The accent fill.
    bool current = false;
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
};

namespace CalendarCells {

inline constexpr double kDayCircle = 40;
inline constexpr double kDayMargin = 2;
inline constexpr double kItemCircle = 54;
inline constexpr int kRangeAlpha = 50;
inline constexpr int kTodayAlpha = 44;
inline constexpr int kMonthFillAlpha = 11;
inline constexpr int kHoverAlpha = 20;

// The circle a day cell draws in, inside its cell.
QRectF dayCircle(const QRectF &cell);
QRectF itemCircle(const QRectF &cell);

// `place` decides the focus ring's colours.
void paintDay(QPainter &painter, const QRectF &cell, const CalendarDayLook &look, const CalendarCellPalette &palette,
              const CalendarCellFonts &fonts, const QWidget *place);
void paintItem(QPainter &painter, const QRectF &cell, const CalendarItemLook &look, const CalendarCellPalette &palette,
               const CalendarCellFonts &fonts, const QWidget *place);
// Seven labels in equal columns, medium weight at 12.
void paintWeekdayRow(QPainter &painter, const QRectF &strip, const QStringList &labels, const QColor &color,
                     const QFont &base);

} // namespace CalendarCells

// What the header shows for the view in effect. An absent action disables
// its control.
struct CalendarHeaderState
{
    QString title;
    QString clearText;
    std::function<void()> onTitle;
    std::function<void()> onPrevious;
    std::function<void()> onNext;
    std::function<void()> onClear;
    bool showArrows = true;
    bool hideClear = false;
};

// The strip above every view: the title as a flat button filling the free
// width, then the up and down arrows and the clear button, on a 40-point row
// with a thin line under it.
class CalendarHeader : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarHeader(QWidget *parent = nullptr);

    static constexpr int kHeight = 40;

    void setState(CalendarHeaderState state);
    QString title() const;

    ZyTextButton *titleButton() const { return title_; }
    ZyIconButton *previousButton() const { return previous_; }
    ZyIconButton *nextButton() const { return next_; }
    ZyTextButton *clearButton() const { return clear_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *titleLabel_;
    QLabel *clearLabel_;
    ZyTextButton *title_;
    ZyIconButton *previous_;
    ZyIconButton *next_;
    ZyTextButton *clear_;
};

// Where the pointer is over a cell.
struct CalendarCellPointer
{
    bool hovered = false;
    bool pressed = false;
};

// How one view's grid lies in its page and what it does.
struct CalendarGridSetup
{
    // Names the view ("month_view", "year_view", "decades_view").
    QString key;
    // Points above the list: the week-day row and its gaps.
    int listTop = 0;
    int listHeight = 240;
    double rowHeight = 40;
    int columns = 7;
    // Runs before a frame's cells are painted.
    std::function<void()> prepareFrame;
    // Paints the strip above the list, when there is one.
    std::function<void(QPainter &, const QRectF &strip)> paintStrip;
    // Paints the cell of a grid row and column (rows as the paging counts
    // them); a cell that is empty paints nothing.
    std::function<void(QPainter &, const QRectF &cell, int row, int column, CalendarCellPointer)> paintCell;
    // Whether a cell holds something to tap.
    std::function<bool(int row, int column)> hasCell;
    std::function<void(int row, int column)> tapCell;
    // The list moved; `offset` is 0 at the origin, negative above it.
    std::function<void(double offset)> scrolled;
    // A press on the page: the view takes the keyboard focus.
    std::function<void()> pressed;
};

// One view's page: an optional strip and a list of painted rows that the
// mouse wheel scrolls smoothly. Rows are painted only where they show, so
// the grid may reach centuries each way.
class CalendarGridPage : public QWidget
{
    Q_OBJECT
public:
    explicit CalendarGridPage(CalendarGridSetup setup, QWidget *parent = nullptr);
    ~CalendarGridPage() override;

    const CalendarGridSetup &setup() const { return setup_; }
    int pageHeight() const { return setup_.listTop + setup_.listHeight; }

    // The rows the grids reach, first (negative: above the origin) to last.
    void setRows(int firstRow, int lastRow);
    int firstRow() const { return firstRow_; }
    int lastRow() const { return lastRow_; }
    double minOffset() const;
    double maxOffset() const;

    double offset() const { return offset_; }
    // Jumps there (within the rows), stopping any smooth scroll.
    void setOffset(double offset);
    // Scrolls smoothly by `delta` points from where the scroll is heading.
    void scrollSmoothlyBy(double delta);
    bool isScrolling() const;
    // Scrolls as little as needed for the whole row to show.
    void revealRow(int row);

    // A cell's rectangle in the page, at the current offset.
    QRectF cellRect(int row, int column) const;
    std::optional<std::pair<int, int>> cellAt(const QPointF &position) const;

    // The cross-fade between views paints a page at part opacity.
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    // Pictures of the gallery: the pointer held over a cell.
    void showHoveredForPreview(int row, int column);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QRectF listRect() const;
    void moveTo(double offset);
    void setHovered(std::optional<std::pair<int, int>> cell);

    CalendarGridSetup setup_;
    int firstRow_ = 0;
    int lastRow_ = 0;
    double offset_ = 0;
    double opacity_ = 1;
    AnimationController *motion_;
    double motionFrom_ = 0;
    double motionTo_ = 0;
    std::optional<std::pair<int, int>> hovered_;
    std::optional<std::pair<int, int>> pressed_;
    int wheelRemainder_ = 0;
};
