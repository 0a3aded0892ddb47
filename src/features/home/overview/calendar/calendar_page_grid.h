#pragma once

#include "core/beans/profile/bill_setting.h"

#include <QDate>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

// The calendar pane's paged grid of days: a month (only the weeks it needs),
// two weeks or one week around the focused day, weeks from a chosen first
// day, with the neighbouring months' days in the outer cells. The grid
// paints no content of its own: its owner paints each cell. Pages turn over
// 300 ms when the focused day moves to another page, by the wheel and by
// Page Up and Page Down; arrow keys move a keyboard day and Enter selects it.
class CalendarPageGrid : public QWidget
{
    Q_OBJECT
public:
    // Paints one cell; `outside` for a day of a neighbouring month.
    using CellPainter = std::function<void(QPainter &painter, const QRectF &cell, const QDate &day, bool outside)>;

    explicit CalendarPageGrid(QWidget *parent = nullptr);
    ~CalendarPageGrid() override;

    void setCellPainter(CellPainter painter);
    void setFormat(CalendarFormat format);
    // 1 Monday ... 7 Sunday.
    void setFirstDayOfWeek(int day);
    void setRowHeight(double height);
    // Turns the page (animated) when the day lies on another one.
    void setFocusedDay(const QDate &day);
    // Repaints the one cell of `day` when the page shows it.
    void updateDay(const QDate &day);

    CalendarFormat format() const { return format_; }
    int firstDayOfWeek() const { return firstDayOfWeek_; }
    double rowHeight() const { return rowHeight_; }
    QDate focusedDay() const { return focusedDay_; }
    // The days of the page in view, row by row.
    QList<QDate> pageDays() const;
    int rowCount() const;
    bool isOutsideDay(const QDate &day) const;
    // The day under the pointer, none when it is outside the grid.
    std::optional<QDate> hoveredDay() const { return hoveredDay_; }
    // The day the arrow keys stand on.
    QDate keyboardDay() const { return keyboardDay_; }
    QRectF cellRect(const QDate &day) const;
    std::optional<QDate> dayAt(const QPointF &point) const;
    bool isTurning() const;

    // The page `delta` pages away from the focused one: the focused day moves
    // by months in the month view (kept inside the target month) and by
    // weeks otherwise.
    QDate pageStep(int delta) const;
    // The first day of the focused day's page.
    static QDate pageStart(const QDate &focused, CalendarFormat format, int firstDayOfWeek);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A day was tapped or chosen with Enter; `focused` is the grid's focused day.
    void daySelected(const QDate &day, const QDate &focused);
    // The focused day moved to another page (a turn by the wheel, the keys
    // or the owner).
    void pageChanged(const QDate &focused);
    void hoveredDayChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Paints the cells of the page that meet `dirty`.
    void paintPage(QPainter &painter, const QDate &focused, double dx, const QRegion &dirty);
    QList<QDate> daysOf(const QDate &focused) const;
    int rowsOf(const QDate &focused) const;
    void moveFocus(const QDate &day, bool report);
    void setHovered(std::optional<QDate> day);

    CellPainter cellPainter_;
    CalendarFormat format_ = CalendarFormat::month;
    int firstDayOfWeek_ = 7;
    double rowHeight_ = 60;
    QDate focusedDay_;
    QDate keyboardDay_;
    std::optional<QDate> hoveredDay_;
    bool hasKeyboardFocus_ = false;
    // The page that turns away, and its direction (+1 forward).
    QPixmap leavingPage_;
    int turnDirection_ = 0;
    double turnProgress_ = 1;
    QVariantAnimation *turn_;
};
