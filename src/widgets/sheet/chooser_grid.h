#pragma once

#include "widgets/painted_grid_view.h"

#include <QList>
#include <QMargins>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QScrollArea;

// How a chooser grid lays out its cells: as many columns as cells of the
// minimum width fit (or a fixed count), cells as wide as the columns and as
// high as the ratio or the fixed height gives.
struct ChooserGridLayout
{
    double minCellWidth = 80;
    // Width to height; beats `cellHeight`.
    std::optional<double> aspectRatio;
    double cellHeight = 80;
    std::optional<int> fixedColumns;
    // Between rows, between columns.
    double mainSpacing = 8;
    double crossSpacing = 0;
    QMargins padding;
    // The line over the first cell of each named section.
    double sectionHeaderHeight = 28;
};

// Fills a chooser's view with the card colour, top corners rounded 12: the
// bottom panel shows its view on nothing of its own.
void paintChooserPanel(QPainter &painter, const QWidget *view);

// The painted grid that the chooser sheets share: one cell per item, drawn
// by the sheet's painter, picked with the mouse or the keyboard. Typing
// narrows the cells to those whose name holds the typed text (shown in a
// line over the grid; Backspace takes a character back, Escape clears it),
// the arrow keys move the focused cell, Enter or Space picks it. Escape
// with nothing typed is left to the dialog or pop-up, which closes. It
// takes the focus once shown (setTakesFocusOnShow()). The
// items are rows of the grid's model, named to assistive tools by their
// names (and described by their section).
class ChooserGrid : public PaintedGridView
{
    Q_OBJECT
public:
    struct Item
    {
        // What typing matches (case-insensitively).
        QString name;
        // Items of one section follow each other; a new section starts a row
        // under a header line with this text (empty: no header).
        QString section;
    };
    using CellState = PaintedCellState;
    using Painter = std::function<void(QPainter &painter, const QRectF &cell, int index, CellState state)>;

    ChooserGrid(QList<Item> items, ChooserGridLayout layout, Painter painter, std::function<void(int index)> onPick,
                QWidget *parent = nullptr);

    void setItems(QList<Item> items);
    // Changes one item in place: its cell alone is painted again.
    void setItem(int index, Item item);
    void setPainter(Painter painter);
    const QList<Item> &items() const;
    const ChooserGridLayout &gridLayout() const { return layout_; }
    const Painter &painter() const { return painter_; }

    int columnsFor(double width) const;
    double cellWidthFor(double width) const;
    double cellHeightFor(double width) const;

    // The indexes that the typed text lets through, in item order.
    QList<int> visibleItems() const;
    QString filterText() const { return filter_; }
    void setFilterText(const QString &text);
    // The focused item, -1 for none; it is always a visible one.
    int focusedItem() const { return currentRow(); }
    void setFocusedItem(int index);
    // Where an item lies now; empty for a hidden one.
    QRectF itemRect(int index) const { return cellRect(index); }
    // Runs the pick action for a visible item.
    void pick(int index);
    // Repaints the cells (after the sheet's own state changed).
    void refresh();
    // Whether Enter picks the focused cell (on by default); off, Space alone
    // picks and Enter goes on to the dialog's default button.
    void setEnterPicks(bool picks) { setEnterActivates(picks); }
    // Draws the focused cell as the keyboard leaves it, with or without the
    // focus (for pictures of the grid).
    void showFocusedForPreview(int index);

    // A frameless, vertically scrolling area holding this grid, with the
    // application's thin scroll bar; the view to lay out.
    QWidget *inScrollArea();
    // The area the grid scrolls in; none outside one.
    QScrollArea *scrollArea() const;

    static constexpr double kFilterLineHeight = 28;

Q_SIGNALS:
    void filterTextChanged(const QString &text);
    void focusedItemChanged(int index);

protected:
    Placement place(double width) const override;
    void paintBackdrop(QPainter &painter, const QRect &exposed) override;
    int cellOverhang() const override { return 4; }
    void keyPressEvent(QKeyEvent *event) override;
    // Text composed with an input method (Chinese names) filters as typing does.
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void resizeEvent(QResizeEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    struct Header
    {
        QString text;
        QRectF rect;
    };
    // The visible cells (by item) and section headers laid out for `width`,
    // and the height they take.
    double layOut(double width, QList<QRectF> *cells, QList<Header> *headers) const;

    class Model;
    Model *model_;
    ChooserGridLayout layout_;
    Painter painter_;
    std::function<void(int)> onPick_;
    QString filter_;
    bool tellsFocusedItem_ = true;
};
