#pragma once

#include "widgets/painted_list_view.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// One row of a period timeline: the period over its date beside the marker,
// the total (after an optional outlined tag), optional chips and the
// breakdown line.
struct PeriodTimelineRow
{
    enum class Marker {
        // A booked period: a filled tint dot.
        done,
        // The next period: a tint ring.
        next,
        // Later periods: a smaller grey ring.
        later,
    };

    QString title;
    QString date;
    Marker marker = Marker::later;
    // Drawn with the marker icon in place of the ring (set by hand).
    bool custom = false;
    // A small green outlined tag before the total; empty: none.
    QString tag;
    QString total;
    QStringList chips;
    QString breakdown;
    // The breakdown in the tint colour and underlined: it opens something.
    bool breakdownLink = false;
};

// The periods of a plan as one painted list: the timeline marker of each row
// joined by a solid tint line while the periods are booked (and into the
// next one) and a dashed grey line after, the first row with no line above
// and the last none below. Rows are built by the source when they are first
// painted or asked for, so a long term costs only what is on screen.
//
// Mouse: the total line and the breakdown answer separately; in edit mode
// the whole row answers as the total, and a chip's delete mark removes it.
// Keyboard: Tab and Up/Down move through the rows, Enter acts on the current
// row (edit mode: the total, else the breakdown), Left/Right pick a chip and
// Delete or Backspace removes the picked chip in edit mode. A row is named
// for assistive tools by its period and date and described by its total and
// breakdown.
class PeriodTimelineView : public PaintedListView
{
    Q_OBJECT
public:
    using RowSource = std::function<PeriodTimelineRow(int index)>;
    // Whether the row has chips (a taller row), known before it is built.
    using ChipsProbe = std::function<bool(int index)>;

    static constexpr int kRowHeight = 58;
    // One line of chips.
    static constexpr int kChipsHeight = 24;
    static constexpr double kMarkerX = 110;

    explicit PeriodTimelineView(QWidget *parent = nullptr);

    void setRows(int count, RowSource source, ChipsProbe hasChips = {});
    int rowCount() const { return count_; }
    // The row, built on first use.
    const PeriodTimelineRow &row(int index) const;
    // How many rows were built so far.
    int builtRows() const;

    void setEditMode(bool on);
    bool editMode() const { return editMode_; }

    void setCurrentRow(int index);
    QRect rowRect(int index) const;
    using PaintedListView::rowAt;
    int rowAt(int y) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void totalActivated(int index);
    void breakdownActivated(int index);
    void chipRemoved(int index, int chip);

protected:
    int rowsHeight(int width) const override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Model;
    class Delegate;

    void relayout();
    // The rows' tops at the current width.
    void measureRows();
    // How many chip lines the row takes at the current width.
    int chipLines(int index) const;
    int topOf(int index) const;
    void paintRow(QPainter &painter, int index, const QRect &box);
    // The chips' boxes of a row, in its own coordinates.
    QList<QRectF> chipBoxes(int index) const;

    int count_ = 0;
    RowSource source_;
    ChipsProbe hasChips_;
    mutable std::vector<std::optional<PeriodTimelineRow>> rows_;
    // Cumulative top of each row, and the total height after the last.
    std::vector<int> tops_;
    Model *model_;
    bool editMode_ = false;
    int currentChip_ = -1;
};
