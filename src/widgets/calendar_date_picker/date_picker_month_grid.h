#pragma once

#include "widgets/keyboard_focus_shown.h"

#include <QDate>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVariantAnimation;

struct DatePickerMonthGridOptions
{
    // The days that can be chosen; the months between them can be shown.
    QDate firstDay = QDate(1900, 1, 1);
    QDate lastDay = QDate(2100, 1, 1);
    // A month of more rows than fit shrinks its rows to the height given.
    int rowHeight = 54;
    int weekdayRowHeight = 30;
    // 1 Monday ... 7 Sunday.
    int startingDayOfWeek = 7;
    // Lunar cells: the day over its lunar label, the chosen one on a tinted
    // box; else solar cells, the chosen day on an accent circle.
    bool lunar = false;
    // The language the weekday names are written in.
    QString languageCode = QStringLiteral("zh_CN");
};

// The month grid of the date picker: a row of weekday names over the days
// of one month (days of other months are left empty), painted as one view.
// Paging goes a month at a time, sliding: by the owner, the mouse wheel and
// Page Up/Down. The keyboard moves a focus day with the arrows (Home and
// End: the month's first and last day) and taps it with Enter or Space;
// Escape is left to the dialog around it. Days outside the selectable range
// show disabled and take no taps.
class DatePickerMonthGrid : public KeyboardFocusShown<QWidget>
{
    Q_OBJECT
public:
    using Options = DatePickerMonthGridOptions;

    DatePickerMonthGrid(QDate focusedDay, QDate selectedDay, Options options = {}, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    // The setting changed (the profile's lunar switch, the week's start).
    void setOptions(Options options);

    // The day the keyboard acts on; its month is the month shown.
    QDate focusedDay() const { return focused_; }
    // Shows the month of `day` (sliding when it is another month and
    // `animated`), without a report.
    void setFocusedDay(QDate day, bool animated = false);
    QDate selectedDay() const { return selected_; }
    void setSelectedDay(QDate day);
    // Day 1 of the month shown.
    QDate month() const { return QDate(focused_.year(), focused_.month(), 1); }
    // Moves the focus day `delta` months on, its day kept where the month
    // has it, sliding; reports the new month.
    void pageMonth(int delta);
    // As a click on the day: reports it when it can be chosen and lies in
    // the month shown.
    void tapDay(QDate day);

    bool isSelectable(QDate day) const;
    // The weekday names from the first day of the week on, "周" left out.
    QStringList weekdayLabels() const;
    // The weeks the month shown spreads over, and the height of each.
    int rowCount() const;
    double rowHeightNow() const;
    // The column of `day` in its week (0 for the first day of the week).
    int columnOf(QDate day) const;
    // Where a day of the month shown lies; empty for other days.
    QRectF cellRect(QDate day) const;
    std::optional<QDate> dayAt(const QPointF &position) const;
    // The texts a day's cell shows: the day of the month and, in lunar
    // cells, "今" for today over the lunar label.
    struct CellTexts
    {
        QString day;
        QString lunar;
    };
    CellTexts cellTexts(QDate day) const;
    // Whether a page is still sliding in.
    bool isSliding() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void dayTapped(QDate day);
    // The focus day went to another month (paging, or the arrows crossing
    // the month's edge).
    void pageChanged(QDate focusedDay);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QDate clamped(QDate day) const;
    // Moves the focus day; slides and reports when the month changes.
    void moveFocus(QDate day);
    int rowsOf(QDate month) const;
    double rowHeightOf(QDate month) const;
    QRectF cellRectIn(QDate month, QDate day, double dx) const;
    void paintMonth(QPainter &painter, QDate month, double dx) const;
    void paintSolarCell(QPainter &painter, const QRectF &cell, QDate day) const;
    void paintLunarCell(QPainter &painter, const QRectF &cell, QDate day) const;
    void paintFocus(QPainter &painter, const QRectF &cell) const;
    void paintWeekdays(QPainter &painter) const;

    Options options_;
    QDate focused_;
    QDate selected_;
    std::optional<QDate> hovered_;
    std::optional<QDate> pressed_;
    // The month sliding out and the side the new one comes from.
    QDate slidingFrom_;
    int slideDirection_ = 0;
    double slideProgress_ = 1;
    QVariantAnimation *slide_;
    int wheelRemainder_ = 0;
};
